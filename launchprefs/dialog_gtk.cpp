// LaunchPrefs on a Linux desktop: the autostart choices in a GTK dialog.
//
// Run it from the Sorello installation directory: that directory goes into the start command.
#include <gtk/gtk.h>
#include <stdio.h>

#include <string>

#include "launchprefs/autostart_choices.h"

namespace {

using namespace kvx::launchprefs;

// The dialog's texts, with GTK's "_" mnemonic for the "&" of the Windows texts.
const char* const kTitle = "自動起動の設定";
const char* const kWithSystemText = "PC起動時にSorelloを起動する(_S)";
const char* const kLogonText = "ログオン画面でSorelloを起動する(_L)";
const char* const kSecureDesktopText =
    "ユーザアクセス制御画面でSorelloを起動する［PC再起動が必要］(_U)";
const char* const kAboutTitle = "バージョン情報 LaunchPrefs";
const char* const kAboutText = "LaunchPrefs Version 1.0";
constexpr int kAboutResponse = 16;

void showAbout(GtkWindow* parent) {
    GtkWidget* about = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                              GTK_BUTTONS_OK, "%s", kAboutText);
    gtk_window_set_title(GTK_WINDOW(about), kAboutTitle);
    gtk_dialog_run(GTK_DIALOG(about));
    gtk_widget_destroy(about);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "LaunchPrefs: no display to show the dialog on\n");
        return 1;
    }
    const int major = windowsMajorVersion();
    AutostartChoices choices = readAutostartChoices(major);

    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        kTitle, nullptr, GTK_DIALOG_MODAL, "バージョン情報(_A)...", kAboutResponse, "キャンセル",
        GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_icon_name(GTK_WINDOW(dialog), "preferences-desktop-accessibility");
    GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_set_spacing(GTK_BOX(box), 6);

    GtkWidget* withSystem = gtk_check_button_new_with_mnemonic(kWithSystemText);
    GtkWidget* logon = gtk_check_button_new_with_mnemonic(kLogonText);
    GtkWidget* secure = gtk_check_button_new_with_mnemonic(kSecureDesktopText);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(withSystem), choices.withSystem);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(logon), choices.onLogonScreen);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(secure), choices.onSecureDesktop);
    gtk_box_pack_start(GTK_BOX(box), withSystem, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), logon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), secure, FALSE, FALSE, 0);
    gtk_widget_show_all(dialog);
    gtk_widget_hide(secure);  // kept for its state, never shown
    if (major < 6) gtk_widget_hide(logon);

    int response;
    while ((response = gtk_dialog_run(GTK_DIALOG(dialog))) == kAboutResponse)
        showAbout(GTK_WINDOW(dialog));
    if (response == GTK_RESPONSE_OK) {
        choices.withSystem = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(withSystem));
        choices.onLogonScreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(logon));
        choices.onSecureDesktop = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(secure));
        saveAutostartChoices(choices, major, currentDirectory());
    }
    gtk_widget_destroy(dialog);
    return 0;
}
