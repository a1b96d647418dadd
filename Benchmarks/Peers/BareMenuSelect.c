/* The bare peer of menu selection: a libatspi client of its own, with libatspi's default
 * settings, that selects a menu item the plainest way a client can. Each line on standard input,
 * "<process id>\t<title>\t<title>...", is one selection made from scratch: the registry's desktop,
 * the application with that process id among its children, the first menu bar below it, then
 * each title by name among the children. An item that opens a submenu is descended into: into
 * its one child when that is a menu or pop-up menu (Qt's shape), else into the item itself
 * (GTK 3's shape, where a menu-bar entry's items are its own children). The last item's press,
 * click or activate action is done. It answers each line with "pressed" or "failed <why>" once
 * the action call has returned. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atspi/atspi.h>

enum
{
    kMaximumLine = 4096,
    kMaximumTitles = 16,
    kMenuBarDepth = 4,
};

static AtspiAccessible* FindMenuBar(AtspiAccessible* element, int depth)
{
    if (atspi_accessible_get_role(element, NULL) == ATSPI_ROLE_MENU_BAR)
        return g_object_ref(element);
    AtspiAccessible* found = NULL;
    const gint count = depth < kMenuBarDepth ? atspi_accessible_get_child_count(element, NULL) : 0;
    for (gint i = 0; i < count && !found; ++i)
    {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, NULL);
        if (!child)
            continue;
        found = FindMenuBar(child, depth + 1);
        g_object_unref(child);
    }
    return found;
}

static AtspiAccessible* FindApplication(long process)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = NULL;
    const gint count = desktop ? atspi_accessible_get_child_count(desktop, NULL) : 0;
    for (gint i = 0; i < count && !found; ++i)
    {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, NULL);
        if (application && (long)atspi_accessible_get_process_id(application, NULL) == process)
            found = application;
        else if (application)
            g_object_unref(application);
    }
    if (desktop)
        g_object_unref(desktop);
    return found;
}

static AtspiAccessible* ChildNamed(AtspiAccessible* parent, const char* title)
{
    const gint count = atspi_accessible_get_child_count(parent, NULL);
    for (gint i = 0; i < count; ++i)
    {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, NULL);
        if (!child)
            continue;
        gchar* name = atspi_accessible_get_name(child, NULL);
        const int same = name && strcmp(name, title) == 0;
        g_free(name);
        if (same)
            return child;
        g_object_unref(child);
    }
    return NULL;
}

/* The element whose children are the items of `item`'s submenu (a new reference). */
static AtspiAccessible* SubmenuOf(AtspiAccessible* item)
{
    if (atspi_accessible_get_child_count(item, NULL) == 1)
    {
        AtspiAccessible* only = atspi_accessible_get_child_at_index(item, 0, NULL);
        const AtspiRole role = only ? atspi_accessible_get_role(only, NULL) : ATSPI_ROLE_INVALID;
        if (role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU)
            return only;
        if (only)
            g_object_unref(only);
    }
    return g_object_ref(item);
}

static int Press(AtspiAccessible* item)
{
    AtspiAction* action = atspi_accessible_get_action_iface(item);
    if (!action)
        return 0;
    int pressed = 0;
    const gint count = atspi_action_get_n_actions(action, NULL);
    for (gint i = 0; i < count && !pressed; ++i)
    {
        gchar* name = atspi_action_get_action_name(action, i, NULL);
        if (name && (g_ascii_strcasecmp(name, "press") == 0 || g_ascii_strcasecmp(name, "click") == 0 ||
                     g_ascii_strcasecmp(name, "activate") == 0))
            pressed = atspi_action_do_action(action, i, NULL);
        g_free(name);
    }
    g_object_unref(action);
    return pressed;
}

static const char* Select(long process, char** titles, int count)
{
    AtspiAccessible* application = FindApplication(process);
    if (!application)
        return "failed no application with that process id";
    AtspiAccessible* parent = FindMenuBar(application, 0);
    g_object_unref(application);
    if (!parent)
        return "failed no menu bar";
    for (int level = 0; level < count; ++level)
    {
        AtspiAccessible* item = ChildNamed(parent, titles[level]);
        g_object_unref(parent);
        if (!item)
            return "failed no such item";
        if (level + 1 == count)
        {
            const int pressed = Press(item);
            g_object_unref(item);
            return pressed ? "pressed" : "failed the item has no press action";
        }
        parent = SubmenuOf(item);
        g_object_unref(item);
    }
    return "failed empty path";
}

int main(void)
{
    if (atspi_init() < 0)
    {
        fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    char line[kMaximumLine];
    while (fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        char* titles[kMaximumTitles];
        int count = 0;
        char* rest = NULL;
        char* field = strtok_r(line, "\t", &rest);
        const long process = field ? strtol(field, NULL, 10) : 0;
        while (count < kMaximumTitles && (field = strtok_r(NULL, "\t", &rest)))
            titles[count++] = field;
        printf("%s\n", Select(process, titles, count));
        fflush(stdout);
    }
    return 0;
}
