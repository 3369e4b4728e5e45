/*
 * Wraps the platform calls for standard streams and arguments, with the Windows variants chosen at
 * compile time.
 */
#include "tools/orvik/output/terminal.h"

#include <stdio.h>

#if defined(_WIN32)
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace orvik::cli {

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

void UseBinaryStandardOutput() {
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);
  // Text mode would also turn "\r\n" into "\n" on reading and stop at a Ctrl-Z byte.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> args;
#if defined(_WIN32)
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the two counts differ or the split fails, argv is used unconverted.
  if (wide != nullptr && count == argc) {
    for (int k = 0; k < count; ++k) {
      const int n = WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, nullptr, 0, nullptr, nullptr);
      // n counts the terminating zero, so "abc" gives 4 and a string of 3; a failed conversion
      // leaves an empty argument, which keeps later ones in place.
      std::string s(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
      if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, s.data(), n, nullptr, nullptr);
      args.push_back(std::move(s));
    }
    LocalFree(wide);
    return args;
  }
  if (wide != nullptr) LocalFree(wide);
#endif
  for (int k = 0; k < argc; ++k) args.emplace_back(argv[k]);
  return args;
}

}  // namespace orvik::cli
