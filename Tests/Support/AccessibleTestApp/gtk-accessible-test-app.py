#!/usr/bin/env python3
# A small GTK 3 program whose controls tests read and press through the accessibility bus, as
# the engine reads another application's. It has the menus and controls of the Qt Widgets test
# program that the menu and button tables use, laid out the GTK way (a menu-bar entry's items are
# its own children, with no menu element between), and says on standard output what happens to
# it, one line each, in the Qt program's words: "ready" once its window is shown and exposed,
# "menu <path>" for a chosen menu item, "click <name>" for a pressed button, "check <name> <0|1>",
# "radio <name> <0|1>" and "toggle <name> <0|1>" for changed boxes and toggles, "late item
# enabled" once "View > Late Item" is enabled.
#
# "View > Arm Late Item" enables "View > Late Item" a moment later (0.2 s); choosing "Late Item"
# disables it again, so each arming is a fresh wait.
#
# Arguments: --window-title T names the window (default "Accessible Test GTK"); --focus-field
# gives the text field "Name" the keyboard focus ("text <value>" when it is edited); --log-keys says
# "key press|release <keysym in hex> <modifiers>" for each key the window gets, the modifiers held
# as "shift+control+alt+super" (those held, in that order) or "-" for none, as the Qt program does;
# --second-window T shows a second, empty window titled T first, so that the main window is the
# active one, as the Qt program does. --copy-image PATH shows nothing: it puts the picture in PATH
# on the clipboard as GTK programs do, says "copied <width>x<height>" and stays, serving it, until
# it is stopped, as the Qt program does.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def item(menu, title, path, kind=None, enabled=True, accel=None, group=None):
    if kind == "check":
        widget = Gtk.CheckMenuItem.new_with_label(title)
        widget.connect("toggled", lambda w: say("menu " + path))
    else:
        widget = Gtk.MenuItem.new_with_label(title)
        widget.connect("activate", lambda w: say("menu " + path))
    if accel and group:
        key, mods = Gtk.accelerator_parse(accel)
        widget.add_accelerator("activate", group, key, mods, Gtk.AccelFlags.VISIBLE)
    widget.set_sensitive(enabled)
    menu.append(widget)
    return widget


def submenu(parent, title):
    entry = Gtk.MenuItem.new_with_label(title)
    menu = Gtk.Menu()
    entry.set_submenu(menu)
    parent.append(entry)
    return menu


def copy_image(path):
    picture = GdkPixbuf.Pixbuf.new_from_file(path)
    Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_image(picture)
    say("copied %dx%d" % (picture.get_width(), picture.get_height()))
    Gtk.main()


def main():
    if "--copy-image" in sys.argv[1:-1]:
        copy_image(sys.argv[sys.argv.index("--copy-image") + 1])
        return
    title = "Accessible Test GTK"
    second_title = None
    arguments = sys.argv[1:]
    for i, argument in enumerate(arguments[:-1]):
        if argument == "--window-title":
            title = arguments[i + 1]
        elif argument == "--second-window":
            second_title = arguments[i + 1]

    # The program ends with its last window, as a Qt program does: closing one of two leaves the
    # other.
    open_windows = []

    def closed(gone):
        open_windows.remove(gone)
        if not open_windows:
            Gtk.main_quit()

    window = Gtk.Window(title=title)
    open_windows.append(window)
    window.connect("destroy", closed)
    window.set_default_size(480, 200)
    accelerators = Gtk.AccelGroup()
    window.add_accel_group(accelerators)
    column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)
    window.add(column)

    bar = Gtk.MenuBar()
    column.pack_start(bar, False, False, 0)
    file = submenu(bar, "File")
    item(file, "New", "File > New", accel="<Control>n", group=accelerators)
    item(file, "Open…", "File > Open…", accel="<Control>o", group=accelerators)
    recent = submenu(file, "Open Recent")
    item(recent, "Alpha", "File > Open Recent > Alpha")
    item(recent, "Beta", "File > Open Recent > Beta")
    deeper = submenu(recent, "Deeper")
    item(deeper, "Gamma", "File > Open Recent > Deeper > Gamma")
    item(file, "Revert", "File > Revert", enabled=False)
    file.append(Gtk.SeparatorMenuItem())
    item(file, "Close", "File > Close", accel="<Control><Shift>w", group=accelerators)
    view = submenu(bar, "View")
    item(view, "Zoom In", "View > Zoom In")
    item(view, "Word Wrap", "View > Word Wrap", kind="check")
    late = item(view, "Late Item", "View > Late Item", enabled=False)
    arm = item(view, "Arm Late Item", "View > Arm Late Item")

    def enable_late():
        late.set_sensitive(True)
        say("late item enabled")
        return GLib.SOURCE_REMOVE

    arm.connect("activate", lambda w: GLib.timeout_add(200, enable_late))
    late.connect("activate", lambda w: late.set_sensitive(False))

    boxes = Gtk.Box(spacing=4)
    column.pack_start(boxes, False, False, 0)
    remember = Gtk.CheckButton.new_with_label("Remember me")
    remember.connect("toggled", lambda w: say("check Remember me %d" % int(w.get_active())))
    boxes.pack_start(remember, False, False, 0)
    small = Gtk.RadioButton.new_with_label(None, "Small")
    large = Gtk.RadioButton.new_with_label_from_widget(small, "Large")
    for radio, name in ((small, "Small"), (large, "Large")):
        radio.connect("toggled", lambda w, name=name: say("radio %s %d" % (name, int(w.get_active()))))
        boxes.pack_start(radio, False, False, 0)
    pin = Gtk.ToggleButton.new_with_label("Pin")
    pin.connect("toggled", lambda w: say("toggle Pin %d" % int(w.get_active())))
    boxes.pack_start(pin, False, False, 0)

    buttons = Gtk.Box(spacing=4)
    column.pack_start(buttons, False, False, 0)
    for label, name, enabled in (("OK", "OK 1", True), ("OK", "OK 2", True), ("Don't Save", "Don't Save", False),
                                 ("Cancel", "Cancel", True)):
        button = Gtk.Button.new_with_label(label)
        button.connect("clicked", lambda w, name=name: say("click " + name))
        button.set_sensitive(enabled)
        buttons.pack_start(button, False, False, 0)

    field = Gtk.Entry()
    field.get_accessible().set_name("Name")
    field.connect("changed", lambda w: say("text " + w.get_text()))
    column.pack_start(field, False, False, 0)

    def shown(widget, event):
        # Once the window is on the screen, after the events it caused: the accessibility bridge
        # has announced it by then.
        GLib.idle_add(lambda: say("ready") and False)
        return False

    if "--log-keys" in arguments:
        held = ((Gdk.ModifierType.SHIFT_MASK, "shift"), (Gdk.ModifierType.CONTROL_MASK, "control"),
                (Gdk.ModifierType.MOD1_MASK, "alt"), (Gdk.ModifierType.MOD4_MASK, "super"))

        def key(widget, event, kind):
            names = [name for mask, name in held if event.state & mask]
            say("key %s 0x%x %s" % (kind, event.keyval, "+".join(names) or "-"))
            return False

        window.connect("key-press-event", key, "press")
        window.connect("key-release-event", key, "release")

    window.connect_after("map-event", shown)
    if second_title:
        second = Gtk.Window(title=second_title)
        open_windows.append(second)
        second.connect("destroy", closed)
        second.set_default_size(300, 120)
        second.show_all()
    window.show_all()
    if "--focus-field" in arguments:
        field.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
