# A GTK 3 program that drags one local file: a window whose whole face is a drag source for the
# file named on the command line. Like its Qt sibling it tells its driver where it is and how each
# drag ended, one line each.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    if len(sys.argv) != 2:
        print("usage: gtk-file-drag-source.py FILE", file=sys.stderr)
        return 2
    uri = GLib.filename_to_uri(sys.argv[1], None)
    window = Gtk.Window(title="qv-gtk-drag-source")
    window.set_default_size(160, 120)
    face = Gtk.EventBox()
    face.add(Gtk.Label(label="drag me"))
    window.add(face)
    face.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                         Gdk.DragAction.COPY | Gdk.DragAction.LINK)

    def data_get(_widget, _context, data, _info, _time):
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
