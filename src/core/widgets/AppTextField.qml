import QtQuick
import QtQuick.Templates as T
import Halvix

// A validated text field. `validator` maps the text to an error text ("" or null: valid); by
// default it runs once the user has changed the text ("onUserInteraction"), or on every
// change ("always"), or only through validate() ("disabled"). Given `whenTapped`, the field
// cannot be typed into and a tap runs the callback.
Column {
    id: root

    property string text
    property string hintText
    property string label
    property var prefixIcon: null
    property var suffixIcon: null
    property var validator: null
    property var whenChanged: null
    property var whenSubmitted: null
    property var whenTapped: null
    property bool obscureText: false
    property int maxLines: 1
    property int maxLength: -1
    property int inputMethodHints: Qt.ImhNone
    property bool autofocus: false
    property bool autocorrect: !obscureText
    property bool enableSuggestions: true
    property string autovalidateMode: "onUserInteraction"
    // What a screen reader calls the input: the label, else the hint; a field whose name is
    // written beside it rather than in it gives that text here.
    property string accessibleName: label.length > 0 ? label : hintText

    readonly property string errorText: internal.error
    readonly property bool readOnly: typeof whenTapped === "function"
    readonly property Item field: fieldLoader.item as Item
    readonly property bool activeFocusInside: field ? field.activeFocus : false

    // Runs the validator now and shows its answer; true when the text is valid.
    function validate() {
        internal.interacted = true
        internal.run()
        return internal.error.length === 0
    }
    function forceActiveFocus() { if (root.field) root.field.forceActiveFocus() }

    // The parts below are made by loaders inside `box`; they reach this field through it.
    function edited(newText) { internal.edited(newText) }
    function submitted() { internal.submitted() }
    readonly property real boxHeight: box.height

    objectName: "appTextField"
    spacing: 4
    width: 358

    onTextChanged: {
        const input = fieldLoader.item as TextInput
        const area = fieldLoader.item as TextEdit
        if (input && input.text !== text)
            input.text = text
        else if (area && area.text !== text)
            area.text = text
        if (autovalidateMode === "always" || (autovalidateMode === "onUserInteraction" && internal.interacted))
            internal.run()
    }
    onValidatorChanged: if (internal.interacted || autovalidateMode === "always") internal.run()
    Component.onCompleted: if (autovalidateMode === "always") internal.run()

    QtObject {
        id: internal
        property bool interacted: false
        property string error: ""
        function run() {
            const answer = typeof root.validator === "function" ? root.validator.call(null, root.text) : ""
            error = answer ? String(answer) : ""
        }
        function edited(newText) {
            interacted = true
            root.text = newText
            if (typeof root.whenChanged === "function")
                root.whenChanged.call(null, newText)
        }
        function submitted() {
            if (typeof root.whenSubmitted === "function")
                root.whenSubmitted.call(null, root.text)
        }
    }

    AppText {
        visible: root.label.length > 0
        text: root.label
        leftPadding: 16
        font.family: Theme.text.labelLarge.family
        font.weight: Theme.text.labelLarge.weight
        font.pixelSize: 14 * Theme.fontCap
        color: Theme.colors.textSecondary
    }

    Rectangle {
        id: box
        objectName: "fieldBox"
        width: root.width
        implicitHeight: root.maxLines === 1 ? 56 : Math.max(56, root.field ? root.field.height : 0)
        radius: 16
        color: root.enabled ? Theme.colors.bgElevated : Theme.colors.bgCallout
        border.width: root.activeFocusInside ? 2 : 1
        border.color: internal.error.length > 0 ? Theme.scheme.inputBorderError
                    : root.activeFocusInside ? Theme.scheme.inputBorderFocus : Theme.scheme.inputBorder

        Loader {
            id: prefixLoader
            objectName: "fieldPrefix"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.topMargin: 16 * Theme.heightScale
            anchors.leftMargin: 16
            active: root.kindOf(root.prefixIcon) !== "none"
            sourceComponent: root.decoration(root.prefixIcon)
        }
        Loader {
            id: fieldLoader
            anchors.left: prefixLoader.active ? prefixLoader.right : parent.left
            anchors.right: suffixLoader.active ? suffixLoader.left : parent.right
            anchors.verticalCenter: root.maxLines === 1 ? parent.verticalCenter : undefined
            anchors.top: root.maxLines === 1 ? undefined : parent.top
            sourceComponent: root.maxLines === 1 ? singleLine : multiLine
            onLoaded: {
                item.text = root.text
                if (root.autofocus)
                    item.forceActiveFocus()
            }
        }
        Loader {
            id: suffixLoader
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 16 * Theme.heightScale
            anchors.rightMargin: 16
            active: root.kindOf(root.suffixIcon) !== "none"
            sourceComponent: root.decoration(root.suffixIcon)
        }
        MouseArea {
            anchors.fill: parent
            visible: root.readOnly
            cursorShape: Qt.PointingHandCursor
            onClicked: root.whenTapped.call(null)
        }
    }

    AppText {
        objectName: "errorText"
        visible: internal.error.length > 0
        text: internal.error
        leftPadding: 16
        width: root.width
        font: Theme.text.bodySmall
        color: Theme.scheme.inputBorderError
    }

    function kindOf(decor) {
        if (decor instanceof Component)
            return "view"
        if (typeof decor !== "string" || decor.length === 0)
            return "none"
        return decor.startsWith("assets/") ? "svg" : "glyph"
    }
    function decoration(decor) {
        const kind = kindOf(decor)
        return kind === "view" ? decor : kind === "svg" ? svgDecoration : glyphDecoration
    }
    Component {
        id: svgDecoration
        AppImage {
            readonly property AppTextField owner: parent && parent.parent ? parent.parent.parent as AppTextField : null
            path: !owner ? "" : parent.objectName === "fieldPrefix" ? owner.prefixIcon : owner.suffixIcon
            color: Theme.colors.textPrimary
            width: 24
            height: 24
        }
    }
    Component {
        id: glyphDecoration
        AppText {
            readonly property AppTextField owner: parent && parent.parent ? parent.parent.parent as AppTextField : null
            text: !owner ? "" : parent.objectName === "fieldPrefix" ? owner.prefixIcon : owner.suffixIcon
            font.pixelSize: 20
            color: Theme.colors.textPrimary
        }
    }

    Component {
        id: singleLine
        T.TextField {
            id: line
            readonly property AppTextField owner: parent && parent.parent ? parent.parent.parent as AppTextField : null
            objectName: "input"
            height: owner ? owner.boxHeight : 0
            leftPadding: 16
            rightPadding: 16
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.text.bodyMedium.family
            font.weight: Theme.text.bodyMedium.weight
            font.pixelSize: 14 * Theme.fontCap
            color: Theme.colors.textPrimary
            selectionColor: Theme.scheme.textSelection
            selectedTextColor: Theme.colors.textPrimary
            placeholderText: owner ? owner.hintText : ""
            // Also read by the kit's accessible interface: Qt drops Accessible.name while
            // the text is hidden.
            readonly property string accessibleName: owner ? owner.accessibleName : ""
            Accessible.name: accessibleName
            placeholderTextColor: Theme.scheme.inputHint
            echoMode: owner && owner.obscureText ? TextInput.Password : TextInput.Normal
            maximumLength: owner && owner.maxLength > 0 ? owner.maxLength : 32767
            inputMethodHints: !owner ? Qt.ImhNone
                              : owner.inputMethodHints | (owner.autocorrect ? Qt.ImhNone : Qt.ImhNoPredictiveText)
                                | (owner.enableSuggestions ? Qt.ImhNone : Qt.ImhNoPredictiveText)
            readOnly: owner ? owner.readOnly : false
            enabled: owner ? owner.enabled : true
            selectByMouse: true
            onTextEdited: if (owner) owner.edited(text)
            onAccepted: if (owner) owner.submitted()
            // A field with its own submit keeps its Enter: the form around it must not run
            // the same submit a second time.
            Keys.priority: Keys.AfterItem
            Keys.onReturnPressed: (event) => event.accepted = !!owner && typeof owner.whenSubmitted === "function"
            Keys.onEnterPressed: (event) => event.accepted = !!owner && typeof owner.whenSubmitted === "function"
            // A field that only opens something on a tap opens it on Space too.
            Keys.onSpacePressed: (event) => {
                event.accepted = !!owner && owner.readOnly
                if (event.accepted)
                    owner.whenTapped.call(null)
            }
            cursorDelegate: Rectangle { width: 2; radius: 16; color: Theme.scheme.textCursor; visible: parent ? (parent as TextInput).cursorVisible : false }
            AppText {
                objectName: "hint"
                anchors.fill: parent
                leftPadding: line.leftPadding
                rightPadding: line.rightPadding
                verticalAlignment: Text.AlignVCenter
                visible: line.text.length === 0 && !line.preeditText
                text: line.placeholderText
                font: line.font
                color: line.placeholderTextColor
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }
    }
    Component {
        id: multiLine
        T.TextArea {
            id: area
            readonly property AppTextField owner: parent && parent.parent ? parent.parent.parent as AppTextField : null
            objectName: "input"
            leftPadding: 16
            rightPadding: 16
            topPadding: 20
            bottomPadding: 20
            height: Math.max(implicitHeight, 20 + 20 + (owner ? owner.maxLines : 1) * font.pixelSize * 1.3)
            font.family: Theme.text.bodyMedium.family
            font.weight: Theme.text.bodyMedium.weight
            font.pixelSize: 14 * Theme.fontCap
            color: Theme.colors.textPrimary
            selectionColor: Theme.scheme.textSelection
            selectedTextColor: Theme.colors.textPrimary
            placeholderText: owner ? owner.hintText : ""
            Accessible.name: owner ? owner.accessibleName : ""
            placeholderTextColor: Theme.scheme.inputHint
            wrapMode: TextEdit.Wrap
            // Tab moves on to the next control instead of typing a tab; Return still starts
            // a new line.
            Keys.onTabPressed: (event) => area.moveFocus(event, true)
            Keys.onBacktabPressed: (event) => area.moveFocus(event, false)
            function moveFocus(event, forward) {
                const next = area.nextItemInFocusChain(forward)
                if (next && next !== area)
                    next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                event.accepted = true
            }
            readOnly: owner ? owner.readOnly : false
            enabled: owner ? owner.enabled : true
            selectByMouse: true
            onTextChanged: {
                if (!owner)
                    return
                if (owner.maxLength > 0 && text.length > owner.maxLength)
                    remove(owner.maxLength, text.length)
                if (text !== owner.text)
                    owner.edited(text)
            }
            cursorDelegate: Rectangle { width: 2; radius: 16; color: Theme.scheme.textCursor; visible: parent ? (parent as TextEdit).cursorVisible : false }
            AppText {
                objectName: "hint"
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                visible: area.text.length === 0 && !area.preeditText
                text: area.placeholderText
                font: area.font
                color: area.placeholderTextColor
            }
        }
    }
}
