// ludo-webview: the game's web view on the desktop, a small WebKitGTK program. It opens one page
// in a window of its own with a toolbar and a loading spinner, and reports to the game on its
// standard output, one line each:
//   message PATH   the page navigated to SCHEME://PATH (that navigation is not loaded)
//   key CODE       a key was pressed in the window
//   closed         the player closed the window
// The game commands it on its standard input: "clear-cache", "toolbar on|off", "show", "hide"
// (the window goes and the program ends), "quit", and for tests "screenshot FILE" (answered
// "screenshot FILE" or "screenshot-failed FILE") and "script JS" (run in the page). The end of its
// input ends it too. Nothing is
// kept on disk: the browsing data of a run lives in memory only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Settings taken from the command line. The defaults stand for each option left out, except url,
// which starts empty and which Parse insists on.
struct Options {
    std::string url;
    std::string scheme = "ludopay";
    std::string title = "Add money";
    int width = 540;
    int height = 960;
    bool toolbar = true;
    bool spinner = true;
};

// State shared by the signal handlers and the command reader. One instance lives on main's stack
// and its address is handed to the callbacks, so it has to outlast gtk_main. The widget pointers
// are borrowed: the window's container tree holds the widgets, and destroying the window takes
// them with it.
struct View {
    Options options;
    GtkWidget* window = nullptr;
    GtkWidget* toolbar = nullptr;
    GtkWidget* spinner = nullptr;
    GtkWidget* address = nullptr;
    WebKitWebView* web = nullptr;
    WebKitWebContext* context = nullptr;
};

// Flushes after each line because stdout is fully buffered when it is a pipe; without the flush
// the game would see events late or only at exit.
void Report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The path of a navigation to the message scheme, or false.
bool MessagePath(const View& view, const char* uri, std::string& path) {
    std::string prefix = view.options.scheme + "://";
    if (uri == nullptr || std::strncmp(uri, prefix.c_str(), prefix.size()) != 0) {
        return false;
    }
    path = uri + prefix.size();
    return true;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    auto* view = static_cast<View*>(data);
    // The type must be checked before the cast below, since response decisions arrive through the
    // same signal and are a different class. New-window actions are included so that a message
    // link which asks for its own window is reported too.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string path;
    if (!MessagePath(*view, uri, path)) {
        // FALSE leaves the decision to WebKit's default handling, so ordinary links load as usual.
        return FALSE;
    }
    // Ignoring cancels the navigation, and the page that sent the message stays in place. TRUE
    // then tells WebKit the decision has been made.
    webkit_policy_decision_ignore(decision);
    Report("message " + path);
    return TRUE;
}

// Runs at each stage of a load. Any stage but the last shows the spinner, if the option allows it;
// WebKit also ends a failed load with the finished stage, so the spinner does not keep turning
// after an error.
void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (view->spinner != nullptr) {
        if (event == WEBKIT_LOAD_FINISHED) {
            gtk_spinner_stop(GTK_SPINNER(view->spinner));
            gtk_widget_hide(view->spinner);
        } else if (view->options.spinner) {
            gtk_widget_show(view->spinner);
            gtk_spinner_start(GTK_SPINNER(view->spinner));
        }
    }
    // The address is refreshed at each stage, so a redirect shows up while the page is still
    // loading. The URI may be null, and the label then keeps its old text.
    if (const char* uri = webkit_web_view_get_uri(web)) {
        gtk_label_set_text(GTK_LABEL(view->address), uri);
    }
}

gboolean OnKey(GtkWidget*, GdkEventKey* key, gpointer) {
    // The code is GDK's key symbol in decimal, not a hardware scan code: Escape is reported as
    // "key 65307".
    Report("key " + std::to_string(key->keyval));
    // FALSE passes the key on, so typing into the page still works.
    return FALSE;
}

void OnDestroy(GtkWidget*, gpointer) {
    gtk_main_quit();
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
    Report("closed");
    // FALSE lets GTK go on to destroy the window, which fires OnDestroy and ends the main loop.
    return FALSE;
}

// Carries out one command line, already stripped of its line ending. Matching is exact, and an
// unknown line is ignored without an answer.
void Command(View& view, const std::string& line) {
    if (line == "clear-cache") {
        WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(view.context);
        // A timespan of 0 means data of any age. The clearing runs asynchronously and nothing is
        // reported when it is done.
        webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr,
                                          nullptr);
    } else if (line == "toolbar on") {
        gtk_widget_show(view.toolbar);
    } else if (line == "toolbar off") {
        gtk_widget_hide(view.toolbar);
    } else if (line.rfind("screenshot ", 0) == 0) {
        // The whole window as the player sees it, toolbar included (for tests).
        std::string file = line.substr(11);
        GdkWindow* window = gtk_widget_get_window(view.window);
        // The GDK window is null until the widget is realized. That case, a failed capture and a
        // failed save all end in "screenshot-failed".
        GdkPixbuf* picture = window == nullptr ? nullptr
                                               : gdk_pixbuf_get_from_window(
                                                     window, 0, 0, gdk_window_get_width(window),
                                                     gdk_window_get_height(window));
        bool saved =
            picture != nullptr && gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr);
        if (picture != nullptr) {
            g_object_unref(picture);
        }
        Report(saved ? "screenshot " + file : "screenshot-failed " + file);
    } else if (line.rfind("script ", 0) == 0) {
        // Runs JavaScript in the page, as a player's clicks would (for tests).
        webkit_web_view_evaluate_javascript(view.web, line.c_str() + 7, -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    } else if (line == "show") {
        gtk_window_present(GTK_WINDOW(view.window));
    } else if (line == "hide" || line == "quit") {
        // Hiding does not emit "delete-event", so an exit asked for by the game is not reported as
        // "closed".
        gtk_widget_hide(view.window);
        gtk_main_quit();
    }
}

gboolean OnInput(GIOChannel* channel, GIOCondition condition, gpointer data) {
    auto* view = static_cast<View*>(data);
    // Input is tried before hang-up: when both conditions are set, commands still waiting in the
    // pipe are carried out before the program ends.
    if ((condition & G_IO_IN) != 0) {
        gchar* text = nullptr;
        gsize length = 0;
        GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
        if (status == G_IO_STATUS_NORMAL && text != nullptr) {
            std::string line(text, length);
            g_free(text);
            // The line read keeps its terminator, so "show\r\n" has to become "show" before it can
            // match a command.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            Command(*view, line);
            return TRUE;
        }
        g_free(text);
        if (status == G_IO_STATUS_AGAIN) {
            // No full line is available yet; TRUE keeps the watch installed for the next try.
            return TRUE;
        }
    }
    // The game is gone.
    gtk_main_quit();
    return FALSE;
}

void Back(GtkButton*, gpointer data) {
    auto* view = static_cast<View*>(data);
    if (webkit_web_view_can_go_back(view->web)) {
        webkit_web_view_go_back(view->web);
    }
}

void Reload(GtkButton*, gpointer data) {
    webkit_web_view_reload(static_cast<View*>(data)->web);
}

void Close(GtkButton*, gpointer data) {
    auto* view = static_cast<View*>(data);
    // Destroying a window from code does not emit "delete-event", so OnDelete will not run and the
    // report is made here. Either way of closing gives one "closed".
    Report("closed");
    gtk_widget_destroy(view->window);
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, or gives null at the end of the list. The
        // && in the tests below calls it only once the name has matched, so a failed comparison
        // consumes nothing. A trailing "--url" gets null, matches no later branch and ends in the
        // false return.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--url" && (v = value())) {
            options.url = v;
        } else if (arg == "--scheme" && (v = value())) {
            options.scheme = v;
        } else if (arg == "--title" && (v = value())) {
            options.title = v;
        } else if (arg == "--width" && (v = value())) {
            options.width = std::atoi(v);
        } else if (arg == "--height" && (v = value())) {
            options.height = std::atoi(v);
        } else if (arg == "--no-toolbar") {
            options.toolbar = false;
        } else if (arg == "--no-spinner") {
            options.spinner = false;
        } else {
            return false;
        }
    }
    // atoi turns text that is not a number into 0, so "--width abc" is rejected here along with
    // zero and negative sizes.
    return !options.url.empty() && options.width > 0 && options.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    View view;
    // Parsing comes before GTK starts and rejects unknown arguments, so GTK's own command line
    // options are not accepted. Errors go to stderr, since stdout carries only lines meant for the
    // game.
    if (!Parse(argc, argv, view.options)) {
        std::fprintf(stderr,
                     "usage: ludo-webview --url URL [--scheme S] [--title T] [--width W] "
                     "[--height H] [--no-toolbar] [--no-spinner]\n");
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "ludo-webview: no display\n");
        return 3;
    }
    view.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(view.window), view.options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(view.window), view.options.width, view.options.height);
    g_signal_connect(view.window, "destroy", G_CALLBACK(OnDestroy), nullptr);
    g_signal_connect(view.window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    g_signal_connect(view.window, "key-press-event", G_CALLBACK(OnKey), nullptr);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(view.window), column);
    view.toolbar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(view.toolbar), 6);
    GtkWidget* back = gtk_button_new_with_label("Back");
    GtkWidget* reload = gtk_button_new_with_label("Reload");
    GtkWidget* close = gtk_button_new_with_label("Close");
    view.address = gtk_label_new("");
    // Without ellipsizing, the label would demand room for its full text and a long address would
    // force the window wider.
    gtk_label_set_ellipsize(GTK_LABEL(view.address), PANGO_ELLIPSIZE_MIDDLE);
    view.spinner = gtk_spinner_new();
    gtk_box_pack_start(GTK_BOX(view.toolbar), back, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(view.toolbar), reload, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(view.toolbar), view.address, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(view.toolbar), view.spinner, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(view.toolbar), close, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), view.toolbar, FALSE, FALSE, 0);

    // The ephemeral context is what keeps the browsing data off the disk; the view must be created
    // with it, as the default context would not do so.
    view.context = webkit_web_context_new_ephemeral();
    view.web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(view.context));
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view.web), TRUE, TRUE, 0);
    g_signal_connect(view.web, "decide-policy", G_CALLBACK(OnDecidePolicy), &view);
    g_signal_connect(view.web, "load-changed", G_CALLBACK(OnLoadChanged), &view);
    g_signal_connect(back, "clicked", G_CALLBACK(Back), &view);
    g_signal_connect(reload, "clicked", G_CALLBACK(Reload), &view);
    g_signal_connect(close, "clicked", G_CALLBACK(Close), &view);

    GIOChannel* input = g_io_channel_unix_new(0);
    // Hang-up and error are watched as well as input, so that the game's exit wakes the loop even
    // when there is nothing to read.
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &view);

    webkit_web_view_load_uri(view.web, view.options.url.c_str());
    gtk_widget_show_all(view.window);
    // Must follow show_all, which makes every child visible. The same holds for the toolbar below;
    // it is built even when switched off, so "toolbar on" can bring it back later.
    gtk_widget_hide(view.spinner);
    if (!view.options.toolbar) {
        gtk_widget_hide(view.toolbar);
    }
    // Sent once the window is up and the input watch is installed; commands that arrive earlier
    // wait in the pipe until the main loop runs.
    Report("ready");
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
