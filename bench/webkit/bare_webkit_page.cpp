// A bare WebKitGTK program, the baseline of the client's start-up: one web view
// with an ephemeral network session in a window on screen, loading the address
// it is given. It ends when a line arrives on its standard input or it closes.
#include <glib-unix.h>
#include <unistd.h>
#include <webkit/webkit.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    gtk_init();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr));
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 548);
    gtk_window_set_child(GTK_WINDOW(window), view);
    gtk_window_present(GTK_WINDOW(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    g_unix_fd_add(
        STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
        [](int, GIOCondition, gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    gtk_window_destroy(GTK_WINDOW(window));
    g_object_unref(session);
    g_main_loop_unref(loop);
    return 0;
}
