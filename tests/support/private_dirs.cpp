// Every test process gets its own runtime folder: the games the tests start lock their title
// there, and tests that run at the same time under ctest must not see each other's copies as a
// second start of the same game. Likewise its own settings folder: an engine made in a test
// writes settings, which must reach neither the user's real ones nor another test's.
#include <cstdlib>

#include "support/temp_dir.h"

namespace vostel::test {
namespace {

struct PrivateRuntimeDir {
  PrivateRuntimeDir() {
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    ::setenv("VOSTEL_REGISTRY_ROOT", registry.path().c_str(), 1);
  }
  TempDir dir;
  TempDir registry;
};

const PrivateRuntimeDir g_runtime_dir;

}  // namespace
}  // namespace vostel::test
