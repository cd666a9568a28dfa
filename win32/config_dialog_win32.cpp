// The settings dialog: shows the stored record, edits its own copy and saves it on OK.
#include "win32/config_dialog_win32.h"

#include <commctrl.h>

#include <new>
#include <string>

#include "win32/resources/resource.h"
#include "settings/choice_rules.h"
#include "settings/numbers_from_text.h"
#include "settings/settings.h"
#include "win32/dialog_layout_win32.h"
#include "win32/dialog_resources_win32.h"
#include "win32/settings_store_win32.h"

namespace {

// What one dialog holds, kept with it from WM_INITDIALOG to WM_DESTROY.
struct DialogState {
    Settings choices;       // what the dialog shows; saved on OK
    HBITMAP scaledPicture;  // the bitmap at the dialog's DPI, ours to delete
};

DialogState* stateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The stored settings could not be read: told once the dialog shows, over it.
constexpr UINT loadFailedMessage = WM_APP + 1;
// The DPI the template's bitmap is drawn for.
constexpr UINT templateDpi = 96;
// The dialog moved to a monitor of another DPI (wParam): fitted again once the dialog
// manager has laid out its controls and fonts for it.
constexpr UINT refitMessage = WM_APP + 2;

// Box i belongs to flag i of the thirteen: the twelve kinds, then "all".
constexpr int kindBoxId(int i) { return IDC_KIND_FIRST + i; }
constexpr int kindCount = kindFlagCount - 1;
static_assert(kindBoxId(kindCount - 1) == IDC_KIND_LAST && kindBoxId(kindCount) == IDC_KIND_ALL,
              "the kind boxes and the all box run on from IDC_KIND_FIRST");

// UDM_SETRANGE takes the upper bound in the low word and the lower in the high word.
constexpr LPARAM countSpinRange = MAKELPARAM(pictureCountHighest, pictureCountLowest);

// The field holds at most two characters, so three wide characters take it whole.
struct CountText {
    wchar_t text[countTextLimit + 1];
};

CountText readCountField(HWND dialog)
{
    CountText count = {};
    (void)GetDlgItemTextW(dialog, IDC_COUNT, count.text, countTextLimit + 1);
    return count;
}

void checkBox(HWND dialog, int id, bool ticked)
{
    (void)CheckDlgButton(dialog, id, ticked ? BST_CHECKED : BST_UNCHECKED);
}

// OK only while the field reads as 1 to 20 and some kind can be drawn.
void applyOkRule(HWND dialog)
{
    DialogState& state = *stateOf(dialog);
    const CountText count = readCountField(dialog);
    (void)EnableWindow(GetDlgItem(dialog, IDOK), choicesCanBeSaved(count.text, state.choices));
}

// The template leaves the bitmap at its 96-DPI size and the spin at the up-down
// control's own fixed width; both follow the dialog's DPI here. At 96 DPI a dialog
// that never showed another keeps the template's own bitmap.
void fitToDpi(HWND dialog, UINT dpi)
{
    DialogState& state = *stateOf(dialog);
    // The picture is the template's last control.
    HWND picture = GetWindow(GetDlgItem(dialog, IDOK), GW_HWNDLAST);
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    if (picture && (dpi != templateDpi || state.scaledPicture)) {
        // Replacing the picture deletes the one it showed, an earlier scaled one too.
        const HBITMAP scaled = scalePictureToDpi(picture, instance, IDB_LOGO_SMALL, dpi);
        if (scaled)
            state.scaledPicture = scaled;
    }
    fitSpinToField(GetDlgItem(dialog, IDC_COUNT_SPIN), GetDlgItem(dialog, IDC_COUNT), dpi);
}

void releasePicture(HWND dialog)
{
    DialogState& state = *stateOf(dialog);
    HWND picture = GetWindow(GetDlgItem(dialog, IDOK), GW_HWNDLAST);
    if (!state.scaledPicture || !picture)
        return;
    if (reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)) == state.scaledPicture)
        (void)SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, 0);
    (void)DeleteObject(state.scaledPicture);
    state.scaledPicture = nullptr;
}

void initDialog(HWND dialog)
{
    DialogState& state = *stateOf(dialog);
    if (!loadSettings(state.choices))
        (void)PostMessageW(dialog, loadFailedMessage, GetLastError(), 0);
    (void)SendDlgItemMessageW(dialog, IDC_COUNT, EM_LIMITTEXT, countTextLimit, 0);
    wchar_t text[16];
    countToText(state.choices.pictureCount, text, sizeof text / sizeof text[0]);
    (void)SetDlgItemTextW(dialog, IDC_COUNT, text);
    (void)SendDlgItemMessageW(dialog, IDC_COUNT_SPIN, UDM_SETRANGE, 0, countSpinRange);
    if (state.choices.trail == 1)
        checkBox(dialog, IDC_MIRAGE, true);
    if (state.choices.showLogo == 1)
        checkBox(dialog, IDC_DISP_LOGO, true);
    for (int i = 0; i < kindFlagCount; ++i)
        checkBox(dialog, kindBoxId(i), kindFlag(state.choices, i) == 1);
    applyOkRule(dialog);
    // Placed first: on a monitor of another DPI than the one it was made on, the
    // dialog takes that monitor's DPI, and is fitted to it.
    centreDialog(dialog);
    fitToDpi(dialog, dialogDpi(dialog));
}

// Names what was not read or saved (the message messageId), where, and why, in the
// dialog's language.
void reportRegistryFailure(HWND dialog, UINT messageId, DWORD error, UINT icon)
{
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const LANGID language = dialogLanguage();
    const std::wstring format = dialogString(instance, messageId, language);
    wchar_t title[64] = {};
    (void)GetWindowTextW(dialog, title, 64);
    wchar_t* reason = nullptr;
    (void)FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, language, reinterpret_cast<wchar_t*>(&reason), 0, nullptr);
    if (!reason)
        (void)FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr);
    std::wstring key(storeKeyPath, storeKeyPath + lstrlenA(storeKeyPath));
    const std::wstring code = std::to_wstring(error);
    const DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(key.c_str()),
                                 reinterpret_cast<DWORD_PTR>(reason ? reason : code.c_str())};
    wchar_t* text = nullptr;
    (void)FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                         format.c_str(), 0, 0, reinterpret_cast<wchar_t*>(&text), 0,
                         reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts)));
    (void)MessageBoxW(dialog, text ? text : format.c_str(), title, MB_OK | icon);
    if (text)
        (void)LocalFree(text);
    if (reason)
        (void)LocalFree(reason);
}

// A save that fails is reported and the dialog stays open with the user's changes, so
// OK never answers as if they were stored.
void acceptDialog(HWND dialog)
{
    DialogState& state = *stateOf(dialog);
    // A text with no number leaves pictureCount as it was; the OK rule keeps that from happening.
    const CountText count = readCountField(dialog);
    (void)countFromText(count.text, state.choices.pictureCount);
    if (!saveSettings(state.choices)) {
        reportRegistryFailure(dialog, IDS_SAVE_FAILED, GetLastError(), MB_ICONERROR);
        return;
    }
    (void)EndDialog(dialog, IDOK);
}

void toggleKind(HWND dialog, int index)
{
    DialogState& state = *stateOf(dialog);
    chooseKind(state.choices, index, state.choices.kindEnabled[index] == 0);
    checkBox(dialog, IDC_KIND_ALL, state.choices.allKinds == 1);
    applyOkRule(dialog);
}

void toggleAllKinds(HWND dialog)
{
    DialogState& state = *stateOf(dialog);
    chooseAllKinds(state.choices, state.choices.allKinds == 0);
    for (int i = 0; i < kindCount; ++i)
        checkBox(dialog, kindBoxId(i), state.choices.allKinds == 1);
    applyOkRule(dialog);
}

// The notification code is not looked at: every command of a control counts.
INT_PTR onCommand(HWND dialog, int id)
{
    DialogState& state = *stateOf(dialog);
    switch (id) {
    case IDOK:
        acceptDialog(dialog);
        return TRUE;
    case IDCANCEL:
        (void)EndDialog(dialog, IDCANCEL);
        return TRUE;
    case IDC_DISP_LOGO:
        state.choices.showLogo ^= 1;
        return FALSE;
    case IDC_MIRAGE:
        state.choices.trail ^= 1;
        return FALSE;
    case IDC_COUNT:
        applyOkRule(dialog);
        return FALSE;
    case IDC_KIND_ALL:
        toggleAllKinds(dialog);
        return FALSE;
    default:
        if (id >= IDC_KIND_FIRST && id <= IDC_KIND_LAST)
            toggleKind(dialog, id - IDC_KIND_FIRST);
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK ConfigDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Before initialisation and while the controls go after WM_DESTROY, the dialog has
    // nothing of its own to answer with.
    if (message != WM_INITDIALOG && !stateOf(dialog))
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        if (!stateOf(dialog)) {
            DialogState* state = new (std::nothrow) DialogState{};
            if (!state) {
                (void)EndDialog(dialog, -1);
                return TRUE;
            }
            (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        }
        initDialog(dialog);
        return TRUE;  // the dialog manager focuses the first control that takes it
    case WM_COMMAND:
        return onCommand(dialog, LOWORD(wParam));
    case WM_DPICHANGED:
        // The dialog manager lays the controls out again and sizes the dialog; the
        // bitmap made here and the spin's width follow once it has.
        (void)PostMessageW(dialog, refitMessage, HIWORD(wParam), 0);
        return FALSE;
    case refitMessage:
        fitToDpi(dialog, UINT(wParam));
        return TRUE;
    case loadFailedMessage:
        reportRegistryFailure(dialog, IDS_LOAD_FAILED, DWORD(wParam), MB_ICONWARNING);
        return TRUE;
    case WM_DESTROY:
        releasePicture(dialog);
        delete stateOf(dialog);
        (void)SetWindowLongPtrW(dialog, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL WINAPI dialogClassHook(HINSTANCE) { return TRUE; }
