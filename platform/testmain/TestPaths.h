// Where a test program finds its fixtures and the programs it starts. The
// paths are compiled into one small unit per test program (made by
// suite_tests), not into every test unit, so that a compiler cache shares
// the test units between checkouts at different places.
#pragma once

namespace testsupport {

// The path the build gave under `name` (TEST_DATA_DIR and the names a test
// program's CMake lists add); an empty text for a name it did not give.
const char* TestPath(const char* name);

} // namespace testsupport
