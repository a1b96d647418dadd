// quavrel-editor, the program users and the desktop start. Handing a quavrel: link to the editor
// already running is the whole of most such starts (the desktop starts one for every link it
// opens), so that is done here on the session bus alone, with nothing loaded but the bus library.
// Every other start loads the editor itself (quavrel-editor-app.so in lib/quavrel beside bin) and
// runs it in this process, so the editor's program is still this file.
//
// Only the C library and libdbus: each library loaded here is loaded by every link's start.
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace
{
const char kBusName[] = "com.tollmere.quavrel.editor";
const char kBusPath[] = "/com/tollmere/quavrel/editor";
const char kBusInterface[] = "com.tollmere.quavrel.editor";
const char kDirectKey[] = "direct";
const char kEditorModule[] = "/../lib/quavrel/quavrel-editor-app.so";

// The link of `--open-url LINK` when that is the start's request (the first --open-url or
// --open-file decides, as the editor reads them); a file: URL is a document, which the editor
// resolves itself.
const char* LinkToHandOver(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (strcmp(argv[i], "--open-file") == 0)
            return nullptr;
        if (strcmp(argv[i], "--open-url") == 0)
            return strncmp(argv[i + 1], "file:", 5) == 0 ? nullptr : argv[i + 1];
    }
    return nullptr;
}

enum class HandOver
{
    NoEditorRunning,
    Handed,
    Failed,
};

// Calls OpenURL of the running editor with the link as the direct parameter and waits for its
// answer, as the editor's own second start does; one round trip when the editor runs.
HandOver HandLinkToRunningEditor(const char* link)
{
    if (!dbus_validate_utf8(link, nullptr))
        return HandOver::NoEditorRunning; // the editor reads such a link itself
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus)
    {
        dbus_error_free(&error);
        return HandOver::NoEditorRunning;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    HandOver result = HandOver::NoEditorRunning;
    DBusMessage* call = dbus_message_new_method_call(kBusName, kBusPath, kBusInterface, "OpenURL");
    DBusMessageIter arguments, map, entry, value;
    const char* key = kDirectKey;
    bool built = call != nullptr;
    if (built)
    {
        dbus_message_iter_init_append(call, &arguments);
        built = dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &map) &&
                dbus_message_iter_open_container(&map, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
                dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &value) &&
                dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &link) &&
                dbus_message_iter_close_container(&entry, &value) &&
                dbus_message_iter_close_container(&map, &entry) &&
                dbus_message_iter_close_container(&arguments, &map);
    }
    if (built)
    {
        // Not started by the bus: with no editor on its name the bus answers at once that
        // nobody has it, and this start becomes the editor.
        dbus_message_set_auto_start(call, false);
        DBusMessage* answer = dbus_connection_send_with_reply_and_block(bus, call, 30000, &error);
        if (answer)
        {
            result = HandOver::Handed;
            dbus_message_unref(answer);
        }
        else if (!dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) &&
                 !dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER))
        {
            fprintf(stderr, "%s\n", error.message ? error.message : "The editor did not answer");
            result = HandOver::Failed;
        }
    }
    if (call)
        dbus_message_unref(call);
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return result;
}

int RunEditor(int argc, char** argv)
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - sizeof(kEditorModule));
    if (length <= 0)
    {
        fprintf(stderr, "quavrel-editor: cannot find its own program file\n");
        return 1;
    }
    path[length] = '\0';
    if (char* slash = strrchr(path, '/'))
        *slash = '\0';
    strcat(path, kEditorModule);
    void* editor = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    if (!editor)
    {
        fprintf(stderr, "quavrel-editor: the editor cannot be loaded: %s\n", dlerror());
        return 1;
    }
    using EditorMain = int (*)(int, char**);
    const auto run = reinterpret_cast<EditorMain>(dlsym(editor, "QuavrelEditorMain"));
    if (!run)
    {
        fprintf(stderr, "quavrel-editor: %s has no editor in it\n", path);
        return 1;
    }
    return run(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    if (const char* link = LinkToHandOver(argc, argv))
    {
        const HandOver handed = HandLinkToRunningEditor(link);
        if (handed == HandOver::Handed)
            return 0;
        if (handed == HandOver::Failed)
            return 1;
    }
    return RunEditor(argc, argv);
}
