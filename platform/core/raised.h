// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holds a flag up for a scope and puts it back as it was, nested scopes included.
class Raised {
public:
    explicit Raised(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Raised() { flag_ = was_; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
    bool was_;
};
