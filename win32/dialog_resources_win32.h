// The settings dialog's template and strings in the user's UI language: Japanese for a
// Japanese UI, English for every other, chosen here rather than by the resource
// loader's own fallbacks, which differ between Windows versions and Wine.
#pragma once
#include <windows.h>

#include <string>

constexpr LANGID japaneseLanguage = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr LANGID englishLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The language the dialog speaks for this user.
LANGID dialogLanguage();
// Template 2003 in that language, or null when the module holds none.
const DLGTEMPLATE* configDialogTemplate(HINSTANCE instance, LANGID language);
// String id of that language's string table; empty when it is missing.
std::wstring dialogString(HINSTANCE instance, UINT id, LANGID language);
