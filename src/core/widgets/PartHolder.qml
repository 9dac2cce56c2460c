import QtQuick

// Places a part its caller made as an object (rather than as a Component) in a widget: the
// part becomes this holder's child and the holder takes its size, or, with `stretch` on,
// gives the part the holder's width. A part made in the caller's file binds to that file's ids
// directly, which a Component made later by a loader cannot be seen to do.
Item {
    id: holder

    property Item part: null
    property bool stretch: false

    visible: part !== null
    implicitWidth: part ? part.width : 0
    implicitHeight: part ? part.height : 0

    onPartChanged: if (holder.part) holder.part.parent = holder
    Binding {
        target: holder.part
        property: "width"
        value: holder.width
        when: holder.stretch && holder.part !== null
    }
}
