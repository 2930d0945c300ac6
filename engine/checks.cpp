// The checks of a chip against a file and against blank.
#include "engine/session.h"

bool Session::verifyFile(const QString&) { return false; }

bool Session::blankCheck() { return false; }
