// A folder that a file system left open after reading it, so that its subfolders can be read from
// it instead of by their whole paths.
#pragma once

namespace bytemere {

// What it holds is the business of the file system that made it; to anything else it is a token to
// hand back to that file system.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;

protected:
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = default;
    OpenFolder& operator=(const OpenFolder&) = default;
};

} // namespace bytemere
