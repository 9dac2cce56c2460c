import QtQuick
import QtQuick.Window
import Halvix

// Every shared control of the kit in its states, in columns 390 wide (the window's width).
Window {
    id: window
    width: 5 * 406 + 16
    height: 1480
    visible: true
    color: Theme.scheme.screenBackground
    title: "Kit gallery"

    readonly property var icons: [
        "arrow_back", "arrow_forward", "up_arrow", "close", "search", "plus", "minus", "copy", "share_v2",
        "delete", "outside_brower", "eye", "eye_hide", "number", "info", "warning", "menu",
        "vpn_connected", "vpn_connecting", "vpn_disconnected",
        "account_circle", "account_setting", "assessment", "automatic", "block_ads", "bolt", "dark_mode",
        "light_mode", "glob", "join_server", "keypad", "location", "route", "server", "setting_server",
        "sign_in", "support", "theme", "translate", "update", "web", "world",
        "email", "lock", "key", "security", "checkmark", "green_check", "round_correct", "error_icon",
        "server_rack", "digital_ocean_icon", "credit_card", "google", "apple",
        "android", "ios", "macos", "windows", "linux", "desktop", "github", "telegram", "instagram", "x", "thumb",
        "halvix_logo_round", "app_icon"]
    readonly property var ownColours: ["vpn_connected", "vpn_connecting", "vpn_disconnected", "green_check",
        "round_correct", "error_icon", "digital_ocean_icon", "google", "halvix_logo_round", "app_icon"]
    readonly property var illustrations: ["advance_protocol", "non_profit", "private_server_intro",
        "smart_route_mode", "support_illustration", "sys_dialog"]

    component Caption: AppText {
        font: Theme.text.labelMedium
        color: Theme.colors.textTertiary
        topPadding: 6
    }

    Row {
        x: 16
        y: 16
        spacing: 16

        // Frame, app bars, buttons.
        Column {
            width: 390
            spacing: 8
            Caption { text: "BaseScreen + CustomAppBar" }
            BaseScreen {
                width: 390
                height: 200
                title: "Settings"
                AppText { text: "Body inside the default padding." }
            }
            Caption { text: "CustomAppBar with actions" }
            CustomAppBar {
                width: 390
                titleText: "Servers"
                actions: [ AppIconButton { iconPath: "assets/images/plus.svg"; whenPressed: function() {} } ]
            }
            Caption { text: "AppSearchBar: title / searching" }
            AppSearchBar { width: 390; title: "Apps"; hintText: "Search apps" }
            AppSearchBar { width: 390; title: "Apps"; hintText: "Search apps"; searching: true }
            Caption { text: "PrimaryButton: normal, icon, pale background, bordered, disabled, short" }
            PrimaryButton { width: 390; label: "Connect"; whenPressed: function() {} }
            PrimaryButton { width: 390; label: "Sign in with e-mail"; iconPath: "assets/images/email.svg"; iconColor: Theme.scheme.primaryButtonText; whenPressed: function() {} }
            PrimaryButton { width: 390; label: "Pale"; backgroundColor: Theme.scheme.primaryButtonPale; textColor: Theme.scheme.primary; whenPressed: function() {} }
            PrimaryButton { width: 390; label: "Bordered"; bordered: true; whenPressed: function() {} }
            PrimaryButton { width: 390; label: "Disabled"; enabled: false; whenPressed: function() {} }
            PrimaryButton { width: 390; label: "Short, no callback"; tall: false }
            Caption { text: "SecondaryButton: normal, icon, disabled" }
            SecondaryButton { width: 390; label: "Cancel"; whenPressed: function() {} }
            SecondaryButton { width: 390; label: "Continue with Google"; iconPath: "assets/images/google.svg"; whenPressed: function() {} }
            SecondaryButton { width: 390; label: "Disabled" }
            Caption { text: "AppTextButton / disabled / AppIconButton / BackButton" }
            Row {
                spacing: 8
                AppTextButton { label: "Forgot password?"; whenPressed: function() {} }
                AppTextButton { label: "Disabled" }
                AppIconButton { iconPath: "assets/images/copy.svg"; whenPressed: function() {} }
                BackButton {}
            }
        }

        // Inputs.
        Column {
            width: 390
            spacing: 8
            Caption { text: "AppTextField: hint / label + prefix + suffix" }
            AppTextField { width: 390; hintText: "E-mail address" }
            AppTextField {
                width: 390; label: "Password"; text: "secret"; obscureText: true
                prefixIcon: "assets/images/lock.svg"; suffixIcon: "assets/images/eye.svg"
            }
            Caption { text: "AppTextField: error / disabled / read-only (tap)" }
            AppTextField {
                width: 390; text: "not-an-address"; autovalidateMode: "always"
                validator: function(t) { return "Enter a valid e-mail address" }
            }
            AppTextField { width: 390; text: "Disabled"; enabled: false }
            AppTextField { width: 390; text: "Tap to choose"; suffixIcon: "assets/images/arrow_forward.svg"; whenTapped: function() {} }
            Caption { text: "AppTextField: three lines" }
            AppTextField { width: 390; maxLines: 3; hintText: "Describe the issue" }
            Caption { text: "AppDropdown" }
            AppDropdown {
                width: 390; label: "Issue type"; iconPath: "assets/images/assessment.svg"
                items: [{ value: 1, text: "Cannot connect" }, { value: 2, text: "Slow connection" }]
                value: 2; whenChanged: function(v) {}
            }
            Caption { text: "AppPinField: empty / three digits" }
            AppPinField { width: 390; whenCompleted: function(c) {} }
            AppPinField { width: 390; text: "123" }
            Caption { text: "SwitchButton: on / off / no callback" }
            Row {
                spacing: 16
                SwitchButton { value: true; whenChanged: function(v) {} }
                SwitchButton { value: false; whenChanged: function(v) {} }
                SwitchButton { value: true }
            }
            Caption { text: "AppRadioButton: on / off / RadioListView" }
            Row {
                spacing: 16
                AppRadioButton { value: "a"; groupValue: "a"; whenChanged: function(v) {} }
                AppRadioButton { value: "b"; groupValue: "a"; whenChanged: function(v) {} }
            }
            RadioListView {
                width: 390
                items: ["System", "Light", "Dark"]
                selected: "Light"
                whenChanged: function(v) {}
            }
        }

        // Tiles and rows.
        Column {
            width: 390
            spacing: 8
            Caption { text: "AppTile: icon / subtitle / selected / glyph + trailing / no icon" }
            AppTile { width: 390; label: "Account"; leadingIcon: "assets/images/account_circle.svg"; whenPressed: function() {} }
            AppTile {
                width: 390; label: "Smart Location"; leadingIcon: "assets/images/bolt.svg"
                subtitle: Component { AppText { text: "Fastest server"; font: Theme.text.bodySmall; color: Theme.colors.textTertiary } }
                whenPressed: function() {}
            }
            AppTile { width: 390; label: "Selected"; leadingIcon: "assets/images/location.svg"; selected: true; whenPressed: function() {} }
            AppTile {
                width: 390; label: "Glyph icon"; leadingIcon: "★"
                trailing: Component { AppImage { path: "assets/images/arrow_forward.svg"; width: 20; height: 20 } }
            }
            AppTile { width: 390; label: "No leading part"; leadingIcon: 42 }
            Caption { text: "AppLinkTile" }
            AppLinkTile { width: 390; label: "Forum"; leadingIcon: "assets/images/web.svg"; url: "https://example.org/forum" }
            Caption { text: "SettingTile: value + subtitle / long value" }
            SettingTile { width: 390; label: "Routing mode"; value: "Smart routing"; subtitle: "only blocked sites go through the tunnel"; leadingIcon: "assets/images/route.svg"; whenTapped: function() {} }
            SettingTile { width: 390; label: "Language"; value: "A very long value that has to shrink to fit the row"; leadingIcon: "assets/images/translate.svg"; whenTapped: function() {} }
            Caption { text: "SplitTunnelingTile" }
            SplitTunnelingTile { width: 390; label: "Applications"; value: "3 apps"; iconPath: "assets/images/desktop.svg"; whenPressed: function() {} }
            Caption { text: "InfoRow: default / warning colours" }
            InfoRow { width: 390; text: "Split tunnelling applies to new connections." }
            InfoRow {
                width: 390; text: "Your subscription ends soon."; iconPath: "assets/images/warning.svg"
                backgroundColor: Theme.colors.bgPromo; textColor: Theme.colors.statusWarningText
            }
            Caption { text: "DividerSpace / AppCard / PlatformCard" }
            DividerSpace { width: 390; leftPadding: 16; rightPadding: 16; topPadding: 4; bottomPadding: 4 }
            AppCard {
                width: 390; padding: 16
                AppText { width: 358; text: "A card holds related content." }
            }
            Row {
                spacing: 8
                Repeater {
                    model: ["linux", "windows", "macos", "android", "ios"]
                    PlatformCard { required property string modelData; iconPath: "assets/images/" + modelData + ".svg"; whenPressed: function() {} }
                }
            }
        }

        // Text pieces, logo, flags, status, progress, snack bars, overlay.
        Column {
            width: 390
            spacing: 8
            Caption { text: "HeaderText / SectionLabel / SubsectionTitle" }
            HeaderText { text: "Header text" }
            SectionLabel { text: "Section label" }
            SubsectionTitle { title: "Subsection"; leading: "1." }
            SubsectionTitle { title: "Large subsection"; large: true }
            Caption { text: "AppRichText / LinkText (only the link is tappable)" }
            AppRichText { width: 390; plainText: "By continuing you accept the "; linkText: "terms of service"; underline: true; whenTapped: function() {} }
            LinkText { width: 390; plainText: "Already have an account? "; linkText: "Sign in"; whenTapped: function() {} }
            Caption { text: "BulletList" }
            BulletList { width: 390; items: ["Unlimited data", "Servers in many countries", "No logs"] }
            Caption { text: "HalvixLogo" }
            HalvixLogo {}
            Caption { text: "Flag: us gb de ir jp br (and xx: none)" }
            Row {
                spacing: 8
                Repeater {
                    model: ["us", "gb", "de", "ir", "jp", "br", "xx"]
                    Flag { required property string modelData; countryCode: modelData }
                }
            }
            Caption { text: "VPNStatusIndicator: connected, disconnected, connecting, disconnecting, error" }
            Row {
                spacing: 12
                Repeater {
                    model: 5
                    VPNStatusIndicator { required property int index; status: index }
                }
                ExpansionChevron { expanded: false }
                ExpansionChevron { expanded: true }
            }
            Caption { text: "LoadingIndicator / Spinner" }
            Row {
                spacing: 24
                LoadingIndicator {}
                Spinner {}
            }
            Caption { text: "Snack bars: normal / error" }
            Item {
                width: 390; height: 70
                SnackBarHost { id: snack; Component.onCompleted: showSnackBar("Copied to the clipboard"); duration: 3600000 }
            }
            Item {
                width: 390; height: 70
                SnackBarHost { Component.onCompleted: showSnackBarError("Could not open the link"); duration: 3600000 }
            }
            Caption { text: "BusyOverlay over a card" }
            Item {
                width: 390; height: 140
                AppCard { anchors.fill: parent; padding: 16; AppText { text: "Content under the overlay" } }
                BusyOverlay { shown: true }
            }
        }

        // Images.
        Column {
            width: 390
            spacing: 8
            Caption { text: "Icons (theme icon colour; own colours where drawn so)" }
            Grid {
                columns: 8
                spacing: 10
                Repeater {
                    model: window.icons
                    Column {
                        required property string modelData
                        width: 40
                        AppImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            path: "assets/images/" + modelData + ".svg"
                            useThemeColor: window.ownColours.indexOf(modelData) < 0
                            width: 28; height: 28
                        }
                        AppText {
                            width: 40; text: modelData; font.pixelSize: 7; color: Theme.colors.textTertiary
                            horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WrapAnywhere; maximumLineCount: 2
                        }
                    }
                }
            }
            Caption { text: "Illustrations" }
            Grid {
                columns: 3
                spacing: 8
                Repeater {
                    model: window.illustrations
                    AppImage { required property string modelData; path: "assets/images/" + modelData + ".svg"; useThemeColor: false; width: 124; height: 93 }
                }
                AppImage { path: "assets/images/glob_illustration.png"; width: 124; height: 93; fit: Image.PreserveAspectFit }
                AppImage { path: "assets/images/halvix_app_icon.png"; width: 64; height: 64 }
                Row {
                    spacing: 8
                    AppImage { path: "assets/images/tray_dark_connected.png"; width: 32; height: 32 }
                    AppImage { path: "assets/images/tray_dark_disconnected.png"; width: 32; height: 32 }
                }
            }
            Caption { text: "Monospace / log text" }
            AppText { text: "2026-12-17 11:12:00.000 UTC level=Info"; font: Theme.text.logTextStyle; color: Theme.scheme.logText; lineHeight: Theme.text.logLineHeight }
            AppText { text: "monospace 12"; font: Theme.monospace(12); color: Theme.colors.textPrimary }
        }
    }
}
