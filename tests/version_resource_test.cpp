// The version resource of the built DLL, read back as Windows reads it for
// the file's properties, against what the library's descriptor says.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"
#include "tests/support/plugin_calls.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace orvik::test {
namespace {

#if defined(_WIN32)

// The value of one string of the US English, UTF-16 block, or "" when the
// block has no such string.
std::string StringValue(const std::vector<char>& info, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
      text == nullptr || length == 0)
    return "";
  return std::string(text);
}

TEST(VersionResource, MatchesTheDescriptor) {
  std::string error;
  host::PluginLibrary* lib = SharedPlugin(&error);
  ASSERT_NE(lib, nullptr) << error;
  PluginDescriptor descriptor;
  ASSERT_EQ(lib->GetPluginInfo(&descriptor), 1);

  const std::string path = host::PluginLibrary::DefaultPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << path << " has no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
  EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
  // The descriptor's version is major * 10000 + minor * 100 + patch.
  const DWORD major = HIWORD(fixed->dwFileVersionMS), minor = LOWORD(fixed->dwFileVersionMS);
  const DWORD patch = HIWORD(fixed->dwFileVersionLS), build = LOWORD(fixed->dwFileVersionLS);
  EXPECT_EQ(static_cast<int32_t>(major * 10000 + minor * 100 + patch), descriptor.version);
  const std::string dotted = std::to_string(major) + "." + std::to_string(minor) + "." +
                             std::to_string(patch) + "." + std::to_string(build);

  EXPECT_EQ(StringValue(info, "ProductName"), descriptor.name);
  EXPECT_EQ(StringValue(info, "CompanyName"), descriptor.vendor);
  EXPECT_EQ(StringValue(info, "FileVersion"), dotted);
  EXPECT_EQ(StringValue(info, "ProductVersion"), dotted);
  EXPECT_EQ(StringValue(info, "OriginalFilename"), "OrvikEngine.dll");
  EXPECT_NE(StringValue(info, "FileDescription"), "");
}

#else

TEST(VersionResource, MatchesTheDescriptor) {
  GTEST_SKIP() << "a version resource is part of the Windows DLL only";
}

#endif

}  // namespace
}  // namespace orvik::test
