// Every test process gets its own runtime folder: the games the tests start lock their title
// there, and tests that run at the same time under ctest must not see each other's copies as a
// second start of the same game.
#include <cstdlib>

#include "support/temp_dir.h"

namespace vostel::test {
namespace {

struct PrivateRuntimeDir {
  PrivateRuntimeDir() { ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1); }
  TempDir dir;
};

const PrivateRuntimeDir g_runtime_dir;

}  // namespace
}  // namespace vostel::test
