// Picks the settings dialog's language and finds its template and strings in it.
#include "win32/dialog_resources_win32.h"

#include "win32/resources/resource.h"

namespace {

struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// The bytes stay in the module's own memory, so callers neither free them nor use them after the
// module is unloaded. A failed step leaves data null and size 0.
ResourceBytes findResource(HINSTANCE instance, const wchar_t* type, const wchar_t* name, LANGID language)
{
    ResourceBytes bytes;
    HRSRC found = FindResourceExW(instance, type, name, language);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    if (!loaded)
        return bytes;
    bytes.data = static_cast<const BYTE*>(LockResource(loaded));
    bytes.size = bytes.data ? SizeofResource(instance, found) : 0;
    return bytes;
}

}  // namespace

LANGID dialogLanguage()
{
    // Only the primary language is compared, so a Japanese UI of whatever sublanguage matches.
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? japaneseLanguage : englishLanguage;
}

const DLGTEMPLATE* configDialogTemplate(HINSTANCE instance, LANGID language)
{
    const ResourceBytes bytes = findResource(instance, RT_DIALOG, MAKEINTRESOURCEW(IDD_CONFIG), language);
    // A resource that was not found has size 0 and fails this test too.
    return bytes.size >= sizeof(DLGTEMPLATE) ? reinterpret_cast<const DLGTEMPLATE*>(bytes.data) : nullptr;
}

// A string table block holds sixteen strings, each a length word and that many
// characters, without a terminator.
std::wstring dialogString(HINSTANCE instance, UINT id, LANGID language)
{
    // Blocks are numbered from 1: id 3 is in block 1 at index 3, id 16 in block 2 at index 0.
    const ResourceBytes block = findResource(instance, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), language);
    const BYTE* at = block.data;
    const BYTE* end = block.data + block.size;
    for (UINT index = 0; at && at + sizeof(WORD) <= end; ++index) {
        WORD length;
        CopyMemory(&length, at, sizeof length);
        at += sizeof length;
        // The length counts characters, the space left is in bytes. A string running past the
        // block ends the search as missing.
        if (size_t(end - at) < size_t(length) * sizeof(wchar_t))
            break;
        if (index == (id & 15)) {
            std::wstring text(length, L'\0');
            CopyMemory(&text[0], at, size_t(length) * sizeof(wchar_t));
            return text;
        }
        // An unused slot has length 0, so only its length word is passed.
        at += size_t(length) * sizeof(wchar_t);
    }
    return std::wstring();
}
