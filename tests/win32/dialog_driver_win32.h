// Drives the real settings dialog in this process: stored values, boxes, field, modal runs.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win32/resources/resource.h"
#include "win32/config_dialog_win32.h"
#include "win32/dialog_resources_win32.h"
#include "tests/win32/test_support_win32.h"

namespace dialog_driver {

const wchar_t dialogTitle[] = L"Zintra ScreenSaver";
const wchar_t* const valueNames[] = {L"ObjNum", L"ObjType", L"Mirage", L"DispZintraLogo"};

// Box i of the dialog belongs to flag i: the twelve kinds, then "all".
const int kindBoxIds[13] = {1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031};

struct StoredValue {
    bool present;
    DWORD type;
    DWORD value;
};

inline StoredValue readStored(const wchar_t* name)
{
    StoredValue stored = {false, REG_NONE, 0xDEADBEEF};
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return stored;
    DWORD size = sizeof stored.value;
    stored.present = RegQueryValueExW(key, name, nullptr, &stored.type, reinterpret_cast<BYTE*>(&stored.value),
                                      &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return stored;
}

inline void registerCommonControls()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    (void)InitCommonControlsEx(&controls);
}

// The template the saver shows this user, from the resources linked into the tests.
inline const DLGTEMPLATE* shownTemplate()
{
    return configDialogTemplate(GetModuleHandleW(nullptr), dialogLanguage());
}

// Reading helpers shared by the modeless and the modal drivers.
inline HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
inline bool ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline bool okEnabled(HWND dialog) { return IsWindowEnabled(item(dialog, IDOK)) != FALSE; }
inline std::wstring countText(HWND dialog)
{
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, IDC_COUNT, text, 32);
    return text;
}
// A click as the user makes it: the box flips its own tick and sends BN_CLICKED.
inline void click(HWND dialog, int id) { SendMessageW(item(dialog, id), BM_CLICK, 0, 0); }
inline void setCount(HWND dialog, const wchar_t* text) { SetDlgItemTextW(dialog, IDC_COUNT, text); }
// Typed characters go through the field's own filter (digits only, two at most).
inline void typeIntoCount(HWND dialog, const wchar_t* text)
{
    for (; *text; ++text)
        SendMessageW(item(dialog, IDC_COUNT), WM_CHAR, WPARAM(*text), 1);
}
// The spin control takes Up and Down from its buddy (UDS_ARROWKEYS).
inline void pressInCount(HWND dialog, WORD key)
{
    HWND field = item(dialog, IDC_COUNT);
    SendMessageW(field, WM_KEYDOWN, key, 1);
    SendMessageW(field, WM_KEYUP, key, 0xC0000001);
}
// The ticks of the thirteen boxes as a mask, bit i for box i.
inline DWORD tickedMask(HWND dialog)
{
    DWORD mask = 0;
    for (int i = 0; i < 13; ++i)
        if (ticked(dialog, kindBoxIds[i]))
            mask |= 1u << i;
    return mask;
}

// What a message box said, and whether its owner was on the screen under it.
struct AnsweredBox {
    std::wstring text;
    bool ownerShown = false;
};

// Runs the action (which opens a message box owned by owner, say by pressing OK; with a
// null owner, a box owned by any window of this thread) and answers that box with OK
// once it shows; the text is "" when none came.
inline AnsweredBox answerOwnedBox(HWND owner, const std::function<void()>& action)
{
    static HWND boxOwner;
    static AnsweredBox answered;
    boxOwner = owner;
    answered = AnsweredBox{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                HWND windowOwner = GetWindow(window, GW_OWNER);
                if (!windowOwner || (boxOwner && windowOwner != boxOwner) || !IsWindowVisible(window) ||
                    wcscmp(name, L"#32770"))
                    return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (!box || !answered.text.empty())
            return;
        answered.ownerShown = IsWindowVisible(GetWindow(box, GW_OWNER)) != FALSE;
        // The message is the box's longest static text.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[16] = {}, label[1024] = {};
            GetClassNameW(child, name, 16);
            GetWindowTextW(child, label, 1024);
            if (_wcsicmp(name, L"Static") == 0 && wcslen(label) > answered.text.size())
                answered.text = label;
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    action();
    KillTimer(nullptr, timer);
    return answered;
}

// The text of the box answerOwnedBox answers for owner.
inline std::wstring answerMessageBox(HWND owner, const std::function<void()>& action)
{
    return answerOwnedBox(owner, action).text;
}

// The dialog made modeless from the template linked into the tests; EndDialog only hides it.
struct ModelessDialog {
    HWND window = nullptr;

    explicit ModelessDialog(HWND owner = nullptr)
    {
        registerCommonControls();
        window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), shownTemplate(), owner, ConfigDialog, 0);
        if (window) {
            ShowWindow(window, SW_SHOW);
            pumpMessages(0);
        }
    }
    ~ModelessDialog()
    {
        if (window)
            DestroyWindow(window);
    }
    ModelessDialog(const ModelessDialog&) = delete;
    ModelessDialog& operator=(const ModelessDialog&) = delete;
};

// Runs the dialog modally as the host does; `drive` runs inside the modal loop once
// the dialog is up. A dialog still open after the time limit ends with 99.
inline INT_PTR runModal(std::function<void(HWND)> drive, DWORD limitMilliseconds = 10000)
{
    static std::function<void(HWND)> pending;
    static HWND running;
    static UINT_PTR limitTimer;
    pending = std::move(drive);
    running = nullptr;
    registerCommonControls();
    const UINT_PTR startTimer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        // The modal loop shows the dialog once it first runs idle; a click aimed at the
        // screen needs it there.
        HWND dialog = FindWindowW(L"#32770", dialogTitle);
        if (!dialog || running || !IsWindowVisible(dialog))
            return;
        running = dialog;
        KillTimer(nullptr, id);
        auto action = std::move(pending);
        pending = nullptr;
        action(dialog);
    });
    limitTimer = SetTimer(nullptr, 0, limitMilliseconds, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND dialog = running ? running : FindWindowW(L"#32770", dialogTitle);
        if (dialog && IsWindow(dialog))
            EndDialog(dialog, 99);
    });
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), shownTemplate(), nullptr, ConfigDialog, 0);
    KillTimer(nullptr, startTimer);
    KillTimer(nullptr, limitTimer);
    pending = nullptr;
    return result;
}

}  // namespace dialog_driver
