/*
 * Chooses where push notices appear and, when built with libnotify, shows them through the
 * desktop's notification service. The factory at the end probes that service once and returns
 * either the presenter for it or the in-game one. In the service-backed presenter a shown notice
 * becomes a list entry whose address is handed to the GLib callbacks. Those mark the entry
 * finished and report a chosen action, while a frame update runs the GLib context and then frees
 * finished entries. The update lives only as long as entries remain.
 */
#include <cstdlib>
#include <list>

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "platform/notice_presenters.h"

#ifdef LUDO_HAVE_LIBNOTIFY
#include <libnotify/notify.h>
#endif

namespace platform {

#ifdef LUDO_HAVE_LIBNOTIFY

namespace {

// Notifications of the desktop's notification service. Their actions arrive through GLib's main
// context, which the frame loop pumps while a notification is out.
class LibnotifyPresenter final : public NotificationPresenter {
  public:
    LibnotifyPresenter(engine::Engine& engine, bool bodyMarkup)
        : engine_(engine), bodyMarkup_(bodyMarkup) {}
    ~LibnotifyPresenter() override {
        for (auto& entry : entries_) {
            notify_notification_close(entry.notification, nullptr);
            g_object_unref(entry.notification);
        }
        // Balances the successful notify_init in NotificationServiceRuns. It comes after the
        // closes, which still need the library's connection.
        notify_uninit();
    }

    void Show(const PushNotification& n, Opened opened) override {
        spdlog::info("push notice: {}", n.body);
        NotifyNotification* notification = notify_notification_new(
            "Ludo", NotificationBodyText(n.body, bodyMarkup_).c_str(), nullptr);
        entries_.push_back({notification, std::move(opened), {}, false});
        // A list keeps this address valid while other entries come and go, and the raw pointers
        // given to GLib below depend on that. A vector could move the entry when it grows.
        Entry* entry = &entries_.back();
        // By the desktop notification convention the key "default" stands for a click on the
        // notice itself, not for a visible button.
        notify_notification_add_action(notification, "default", "Open", &OnAction, entry, nullptr);
        for (const auto& [id, label] : n.buttons) {
            entry->actions.push_back(id);
            notify_notification_add_action(notification, id.c_str(), label.c_str(), &OnAction,
                                           entry, nullptr);
        }
        g_signal_connect(notification, "closed", G_CALLBACK(&OnClosed), entry);
        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            spdlog::warn("push notice not shown: {}", error ? error->message : "unknown error");
            g_clear_error(&error);
            // A notice that was not shown gets no answer from the user, so it is marked at once
            // and the next Pump releases it without calling opened.
            entry->finished = true;
        }
        if (!pump_.Active()) {
            pump_ = engine_.AddUpdate([this](double) { Pump(); }, false);
        }
    }

  private:
    // One notice handed to the service. It holds a reference to the notification, dropped by Pump
    // or by the destructor; once finished is set, the entry only waits for removal.
    struct Entry {
        NotifyNotification* notification;
        Opened opened;
        std::vector<std::string> actions;
        bool finished;
    };

    static void OnAction(NotifyNotification*, char* action, gpointer data) {
        auto* entry = static_cast<Entry*>(data);
        // The first answer wins: an action that arrives after another one, or after the notice
        // closed, is ignored until Pump removes the entry.
        if (entry->finished) {
            return;
        }
        entry->finished = true;
        std::string id = action ? action : "";
        if (entry->opened) {
            // A button with the id "accept" reports "accept"; the click on the notice itself
            // reports no value.
            entry->opened(id == "default" ? std::nullopt : std::optional<std::string>(id));
        }
    }
    static void OnClosed(NotifyNotification*, gpointer data) {
        static_cast<Entry*>(data)->finished = true;
    }

    void Pump() {
        // FALSE keeps an iteration from blocking, so the loop drains what is ready and the frame
        // does not wait for the user.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->finished) {
                // Matches the handler by the entry's address, as given to g_signal_connect.
                // Cutting it first keeps a later "closed" signal from reaching an erased entry if
                // something else still holds the notification.
                g_signal_handlers_disconnect_by_data(it->notification, &*it);
                g_object_unref(it->notification);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        if (entries_.empty()) {
            pump_.Reset();
        }
    }

    engine::Engine& engine_;
    bool bodyMarkup_;
    std::list<Entry> entries_;
    engine::Subscription pump_;
};

// A notification service answers on the session bus and offers action buttons; `bodyMarkup`
// says whether it reads bodies as markup.
bool NotificationServiceRuns(bool& bodyMarkup) {
    // Without a session bus GLib would try to start one; there is then no service anyway.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        return false;
    }
    if (!notify_init("Ludo")) {
        return false;
    }
    bool actions = false;
    GList* caps = notify_get_server_caps();
    for (GList* c = caps; c != nullptr; c = c->next) {
        actions = actions || g_strcmp0(static_cast<const char*>(c->data), "actions") == 0;
        // The flag is only ever raised here, so the caller must pass it in as false.
        bodyMarkup = bodyMarkup || g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0;
    }
    g_list_free_full(caps, g_free);
    if (!actions) {
        // No presenter is made in this case, so the initialisation is undone here; otherwise the
        // presenter's destructor does it.
        notify_uninit();
    }
    return actions;
}

}  // namespace

#endif

// Makes a body show literally in a service that parses markup: "a<b" becomes "a&lt;b". Characters
// are replaced one by one in a single pass, so an ampersand already in the text is escaped too. A
// service without markup gets the text unchanged, since it would display the escapes themselves.
std::string NotificationBodyText(const std::string& text, bool serviceReadsMarkup) {
    if (!serviceReadsMarkup) {
        return text;
    }
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The presenter keeps a reference to the engine, which must therefore outlive it.
std::unique_ptr<NotificationPresenter> MakeDesktopNotificationPresenter(engine::Engine& engine) {
#ifdef LUDO_HAVE_LIBNOTIFY
    if (bool bodyMarkup = false; NotificationServiceRuns(bodyMarkup)) {
        spdlog::info("push notices go to the desktop's notification service");
        return std::make_unique<LibnotifyPresenter>(engine, bodyMarkup);
    }
#endif
    spdlog::info("no notification service: push notices are shown in the game and logged");
    return std::make_unique<InGameNoticePresenter>(engine);
}

}  // namespace platform
