// The file helpers of the shell layer that the capture engine shares with
// the windows: unique temporary files and the live-output device check.
// Plain C++, safe on any thread.
#pragma once

#include <string>

namespace flickwell {

// Creates an empty file folder/base<ticks in hex><extension> that did not
// exist before (private to the user) and answers its path in `outPath`.
// Another file of that name makes it try the next number. False with an
// empty path on any other failure.
bool UniqueTempFile(const std::string& folder, const std::string& base, const std::string& extension,
                    std::string& outPath);

// Whether the program's own video capture device (a loopback device whose
// name contains "vidlore", any case) is present among the video devices
// listed in `classFolder` (each device a folder with a "name" file).
bool LiveOutputDeviceInstalled(const std::string& classFolder = "/sys/class/video4linux");

} // namespace flickwell
