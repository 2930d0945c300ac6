// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chip image files: raw bytes, Intel HEX and Motorola S-record, one layer for every operation
// that takes an image or gives one. A text image is read line by line from its device, so no
// more than the chip's size is ever held, whatever the file's length.
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/core/errors.h"

class QIODevice;

enum class ImageFormat { Auto, Raw, IntelHex, SRecord };

// "raw", "ihex", "srec" and back; nullopt for any other name.
std::optional<ImageFormat> imageFormatByName(const QString& name);
QString imageFormatName(ImageFormat format);
// By the name's extension: .hex/.ihx Intel HEX, .s19/.s28/.s37/.srec/.mot S-record, .bin/.rom
// raw; Auto for any other extension (raw, loading and saving alike).
ImageFormat imageFormatByExtension(const QString& path);
// By a file's first bytes: a text format only when they can be nothing else, else Raw; what a
// raw file looks like, never what it is read as.
ImageFormat imageFormatByContent(const QByteArray& head);

// An image: the bytes from address 0 up to the highest one the file gives, gaps 0xFF.
struct Image {
    QByteArray bytes;
    ImageFormat format = ImageFormat::Raw;  // what the file was read as
    // A file read as raw by its name: the text format its first bytes look like (Raw: none).
    ImageFormat looksLike = ImageFormat::Raw;
};

// The line that says a file read as raw by its name looks like text records, and how to read
// it as them; empty when it does not.
QString rawImageNote(const QString& path, const Image& image);

// A file that is not an image for this chip. line: the text line it is about (from 1), 0 when
// none; address: the record's address, -1 when none.
class EImageError : public EInOutError {
public:
    EImageError(const QString& message, const QString& detail, int line = 0, qint64 address = -1)
        : EInOutError(message, detail), line_(line), address_(address) {}
    int line() const { return line_; }
    qint64 address() const { return address_; }

private:
    int line_;
    qint64 address_;
};

// The text formats from a device or from text. Records that reach past chipSize bytes, bad
// checksums and malformed lines throw EImageError with the line; the message is the reason
// alone ("line 7: bad checksum"), without a file name.
QByteArray parseIntelHex(QIODevice& in, uint32_t chipSize);
QByteArray parseIntelHex(const QByteArray& text, uint32_t chipSize);
QByteArray parseSRecord(QIODevice& in, uint32_t chipSize);
QByteArray parseSRecord(const QByteArray& text, uint32_t chipSize);

// Every byte given, gaps included, so that the image read back is the same whatever it holds.
// Intel HEX: data records of recordBytes (16 or 32), a type 04 record at each 64 KiB; S-record:
// an S0 header, S1/S2/S3 by the widest address, S5 when the count fits, S9/S8/S7 at the end.
QByteArray intelHexText(const char* data, qint64 n, int recordBytes = 16);
QByteArray sRecordText(const char* data, qint64 n, const QByteArray& header = "chipflash", int recordBytes = 16);

// The image an operation writes or compares: format Auto chooses by extension, raw when the
// extension names no format.
// Refuses (EInOutError, EImageError) a file that cannot be read, an empty one, one larger than
// the chip (a raw file by its size, before it is read) and any record past the chip's end.
Image loadImage(const QString& path, uint32_t chipSize, ImageFormat format = ImageFormat::Auto);

// The format a save to path comes out in: the one given, else by extension, else raw.
ImageFormat saveFormatFor(const QString& path, ImageFormat format);
// Saves n bytes as an image, complete or not at all.
void saveImage(const QString& path, const char* data, qint64 n, ImageFormat format = ImageFormat::Auto);

// The file dialogs' filters, ";;" between them: chip images, then all files.
QString imageFileFilters();
