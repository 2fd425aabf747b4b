// What Explorer, Apps & features and the loader read from the built programs: the version
// information, the icon, the manifest and the subsystem (a console for orbitrove-update.exe,
// none for orbitrove-updatew.exe, which the scheduled task starts).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The programs are built two folders above this test.
std::wstring Program(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    path.resize(path.find_last_of(L'\\'));
    return path + L"\\..\\..\\" + name;
}

// Looks only in the one language and code page block named in the query, so a string stored under
// another block reads as empty. The pointer handed back lies inside the block; returning a wstring
// copies the text out of it.
std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return {};
    return value;
}

// Resource type 24 is RT_MANIFEST. The resource is raw bytes with no terminating zero, so its
// length has to come from SizeofResource.
std::string Manifest(HMODULE module) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found)
        return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

// A module loaded as data has a handle whose low two bits are flags, not part of the address. They
// are masked off before the headers are read, so a handle of 0x10000002 gives the base 0x10000000.
// Without the mask each header field would be read from the wrong offset.
WORD Subsystem(HMODULE module) {
    const auto base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR(3));
    const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew)->OptionalHeader.Subsystem;
}

TEST(ProgramResources, EveryProgramCarriesVersionIconAndManifest) {
    const struct {
        const wchar_t* name;
        WORD subsystem;
    } programs[] = {
        {L"orbitrove-update.exe", IMAGE_SUBSYSTEM_WINDOWS_CUI},
        {L"orbitrove-updatew.exe", IMAGE_SUBSYSTEM_WINDOWS_GUI},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(testing::Message() << std::string(program.name, program.name + wcslen(program.name)));
        const std::wstring path = Program(program.name);

        DWORD ignored = 0;
        // The size is 0 when the file is missing or has no version resource, which leaves the
        // vector empty for the next check.
        std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        ASSERT_FALSE(block.empty()) << "no version information";
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, DWORD(block.size()), block.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // MAKELONG takes the low word first, so the major number lands in the high word: version
        // 2.5 would be 0x00020005.
        EXPECT_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(ORBITROVE_VERSION_MINOR, ORBITROVE_VERSION_MAJOR)));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(VersionString(block, L"ProductVersion"), L"" ORBITROVE_VERSION_TEXT);
        EXPECT_EQ(VersionString(block, L"ProductName"), L"Orbitrove");
        // This string differs between the two programs, so resources copied from one to the other
        // fail here.
        EXPECT_EQ(VersionString(block, L"OriginalFilename"), program.name);
        EXPECT_FALSE(VersionString(block, L"FileDescription").empty());

        // Loaded as data, the program's code does not run and its imports are not resolved, yet
        // its resources and headers can be read. The handle must stay open until the last of those
        // reads.
        const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr) << "no icon";
        const std::string manifest = Manifest(module);
        // The manifest is searched for fragments, not compared whole. The activeCodePage tag is
        // left unclosed because it may carry a namespace attribute.
        for (const char* part : {"level=\"asInvoker\"", "<activeCodePage", ">UTF-8</activeCodePage>",
                                 ">true</longPathAware>", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            EXPECT_NE(manifest.find(part), std::string::npos) << part << " missing from\n" << manifest;
        EXPECT_EQ(Subsystem(module), program.subsystem);
        FreeLibrary(module);
    }
}

}  // namespace
