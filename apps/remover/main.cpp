// remover: removes an installed game as its "install.env" describes.
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "usage: remover [--help]\n"
    "Removes the game installed in the current folder, as its install.env describes:\n"
    "its files, folders, settings and start-menu entries, and on request its save files.\n"
    "\n"
    "This build does not remove anything yet: the removal program arrives in a later\n"
    "version.\n";

}  // namespace

int main(int argc, char** argv) {
  const bool help =
      argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  std::fputs(kUsage, help ? stdout : stderr);
  return help ? 0 : 2;
}
