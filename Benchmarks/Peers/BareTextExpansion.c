/* The bare peer of text expansion: a small program that watches every key press of the X server
 * through the RECORD extension and, when the last three typed keys spell "qvx", deletes them with
 * three BackSpace taps and types the replacement given as its one argument through XTEST, on a
 * connection of its own, with no pause between keys. Only letters, digits and the space are
 * typed (lower and upper case), which is all the benchmark's text uses.
 *
 * Usage: BareTextExpansion DISPLAY TEXT. It prints "ready" once recording runs, and exits when
 * its standard input closes. */
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

static Display* gTyping;
static const char* gText;
static KeyCode gTyped[3];
static KeyCode gAbbreviation[3];

static void Tap(KeyCode code, int shift)
{
    const KeyCode shiftCode = XKeysymToKeycode(gTyping, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(gTyping, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(gTyping, code, True, CurrentTime);
    XTestFakeKeyEvent(gTyping, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(gTyping, shiftCode, False, CurrentTime);
}

static void Expand(void)
{
    const KeyCode backSpace = XKeysymToKeycode(gTyping, XK_BackSpace);
    for (int i = 0; i < 3; ++i)
        Tap(backSpace, 0);
    for (const char* c = gText; *c; ++c)
    {
        const int upper = *c >= 'A' && *c <= 'Z';
        const KeySym sym = *c == ' ' ? XK_space : (KeySym)(upper ? *c - 'A' + 'a' : *c);
        Tap(XKeysymToKeycode(gTyping, sym), upper);
    }
    XFlush(gTyping);
}

static void Recorded(XPointer closure, XRecordInterceptData* data)
{
    (void)closure;
    if (data->category == XRecordFromServer && data->data)
    {
        const xEvent* event = (const xEvent*)data->data;
        if (event->u.u.type == KeyPress)
        {
            /* Our own keys come back too: only the user's abbreviation counts. */
            gTyped[0] = gTyped[1];
            gTyped[1] = gTyped[2];
            gTyped[2] = event->u.u.detail;
            if (memcmp(gTyped, gAbbreviation, sizeof gTyped) == 0)
            {
                memset(gTyped, 0, sizeof gTyped);
                Expand();
            }
        }
    }
    XRecordFreeData(data);
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    gText = argv[2];
    Display* control = XOpenDisplay(argv[1]);
    Display* record = XOpenDisplay(argv[1]);
    gTyping = XOpenDisplay(argv[1]);
    if (!control || !record || !gTyping)
        return 1;
    gAbbreviation[0] = XKeysymToKeycode(gTyping, XK_q);
    gAbbreviation[1] = XKeysymToKeycode(gTyping, XK_v);
    gAbbreviation[2] = XKeysymToKeycode(gTyping, XK_x);
    XRecordClientSpec clients = XRecordAllClients;
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = KeyPress;
    XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XSync(control, False);
    if (!context || !XRecordEnableContextAsync(record, context, Recorded, NULL))
        return 1;
    printf("ready\n");
    fflush(stdout);
    struct pollfd watched[2] = {{ConnectionNumber(record), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;)
    {
        XRecordProcessReplies(record);
        if (poll(watched, 2, -1) < 0)
            break;
        if (watched[1].revents)
        {
            char buffer[64];
            if (read(0, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    XRecordDisableContext(control, context);
    XRecordFreeContext(control, context);
    return 0;
}
