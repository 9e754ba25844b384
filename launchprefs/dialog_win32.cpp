// LaunchPrefs on Windows: the autostart choices in a modal dialog from the program's resources.
//
// Run it from the Sorello installation directory: that directory goes into the start command.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "launchprefs/autostart_choices.h"
#include "launchprefs/resource_ids.h"

namespace {

using namespace kvx::launchprefs;

struct DialogState {
    AutostartChoices choices;
    int major = 6;
    HICON icon = nullptr;
};

INT_PTR CALLBACK aboutProcedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void initialise(HWND window, DialogState* state) {
    char aboutText[256] = {};
    if (LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUTBOX, aboutText, sizeof(aboutText)) > 0) {
        if (HMENU menu = GetSystemMenu(window, FALSE)) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state->icon));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state->icon));
    state->choices = readAutostartChoices(state->major);
    if (state->major < 6) {
        ShowWindow(GetDlgItem(window, IDC_START_ON_LOGON), SW_HIDE);
        ShowWindow(GetDlgItem(window, IDC_START_ON_SECURE_DESKTOP), SW_HIDE);
    }
    CheckDlgButton(window, IDC_START_WITH_SYSTEM,
                   state->choices.withSystem ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_START_ON_LOGON,
                   state->choices.onLogonScreen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_START_ON_SECURE_DESKTOP,
                   state->choices.onSecureDesktop ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(window, DWLP_USER, lParam);
            initialise(window, reinterpret_cast<DialogState*>(lParam));
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
                DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), window,
                                aboutProcedure, 0);
                return TRUE;
            }
            return FALSE;
        case WM_PAINT:
            if (IsIconic(window) && state != nullptr) {
                // Minimised: the icon drawn in the middle of the client area.
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window, &paint);
                RECT rect;
                GetClientRect(window, &rect);
                const int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
                const int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
                DrawIcon(dc, x, y, state->icon);
                EndPaint(window, &paint);
                return TRUE;
            }
            return FALSE;
        case WM_QUERYDRAGICON:
            return state != nullptr ? reinterpret_cast<INT_PTR>(state->icon) : 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK && state != nullptr) {
                state->choices.withSystem =
                    IsDlgButtonChecked(window, IDC_START_WITH_SYSTEM) == BST_CHECKED;
                state->choices.onLogonScreen =
                    IsDlgButtonChecked(window, IDC_START_ON_LOGON) == BST_CHECKED;
                state->choices.onSecureDesktop =
                    IsDlgButtonChecked(window, IDC_START_ON_SECURE_DESKTOP) == BST_CHECKED;
                saveAutostartChoices(state->choices, state->major, currentDirectory());
                EndDialog(window, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    DialogState state;
    state.major = windowsMajorVersion();
    state.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_LAUNCHPREFS_DIALOG), nullptr, dialogProcedure,
                    reinterpret_cast<LPARAM>(&state));
    return 0;
}
