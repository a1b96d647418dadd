# A GTK 3 program that drags one local file: a window whose whole face is a drag source for the
# file named on the command line (or, with --mime=TYPE, for the file's bytes as data of that type).
# Like its Qt sibling it tells its driver where it is and how each drag ended, one line each.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    arguments = sys.argv[1:]
    mime_type = None
    if len(arguments) == 2 and arguments[0].startswith("--mime="):
        mime_type = arguments.pop(0).split("=", 1)[1]
    if len(arguments) != 1 or mime_type == "":
        print("usage: gtk-file-drag-source.py [--mime=TYPE] FILE", file=sys.stderr)
        return 2
    uri = GLib.filename_to_uri(arguments[0], None)
    payload = b""
    if mime_type:
        # Only a small file is ever offered as data.
        with open(arguments[0], "rb") as source:
            payload = source.read(65536)
    window = Gtk.Window(title="qv-gtk-drag-source")
    window.set_default_size(160, 120)
    face = Gtk.EventBox()
    face.add(Gtk.Label(label="drag me"))
    window.add(face)
    target = mime_type or "text/uri-list"
    face.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new(target, 0, 0)],
                         Gdk.DragAction.COPY | Gdk.DragAction.LINK)

    def data_get(_widget, _context, data, _info, _time):
        if mime_type:
            data.set(Gdk.Atom.intern(mime_type, False), 8, payload)
        else:
            data.set_uris([uri])

    def begun(_widget, _context):
        say("drag started")

    def ended(_widget, context):
        say("drag ended %d" % int(context.get_selected_action()))

    def failed(_widget, _context, result):
        say("drag failed %d" % int(result))
        return False

    face.connect("drag-data-get", data_get)
    face.connect("drag-begin", begun)
    face.connect("drag-end", ended)
    face.connect("drag-failed", failed)

    reported = []

    def report():
        _, x, y = face.get_window().get_origin()
        allocation = face.get_allocation()
        say("drag source at %d %d %d %d" % (x, y, allocation.width, allocation.height))
        return False

    def mapped(_widget, _event):
        # Once the window is on the screen, where the driver may press; the origin is final by
        # the time the loop is idle again.
        if not reported:
            reported.append(True)
            GLib.idle_add(report)
        return False

    window.connect("map-event", mapped)
    window.connect("destroy", Gtk.main_quit)
    # Away from the top left, where the window manager puts the target's window.
    window.move(window.get_screen().get_root_window().get_width() - 240, 200)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
