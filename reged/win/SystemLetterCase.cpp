#include "reged/win/SystemLetterCase.h"

#include <windows.h>

#include <string>

#include "reged/LetterCase.h"

namespace vsk::reged::win {

void UseSystemLetterCase() {
  static const bool installed = [] {
    // The function the registry compares names with; ntdll is in every
    // process, so the handle needs no freeing.
    using Upcase = WCHAR(NTAPI*)(WCHAR);
    const auto upcase = reinterpret_cast<Upcase>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
    if (upcase == nullptr) return false;
    std::u16string table(65536, u'\0');
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<char16_t>(upcase(static_cast<WCHAR>(c)));
    UseUpperCaseTable(std::move(table));
    return true;
  }();
  (void)installed;
}

}  // namespace vsk::reged::win
