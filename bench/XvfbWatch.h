#pragma once

// A virtual X display of the bench's own (Xvfb, no window manager) and a watch on its root
// window: the time from a child's fork to the first ordinary top-level window it maps, a
// splash passed over. A window's kind is learnt as it is set, as well as when it maps: a child
// that ends right after its map can take the window away before the watch, on the same core,
// has looked at it.

#include "ProcessPairs.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <map>
#include <optional>
#include <string>

class XvfbWatch
{
public:
    XvfbWatch()
    {
        // Another bench's server starting at the same moment can end this one after it has
        // named its display; the next start finds a free one.
        for (int attempt = 0; attempt < 5 && !ready(); ++attempt)
            startServer();
        if (!ready())
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_windowType = atom("_NET_WM_WINDOW_TYPE");
        m_normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        xcb_flush(m_connection);
    }

    ~XvfbWatch() { stopServer(); }

    bool ready() const { return m_connection && !xcb_connection_has_error(m_connection); }
    const std::string &display() const { return m_display; }

    // Seconds from the fork to the child's main window mapped; the child is then waited for
    // (it ends by itself at its event loop's first turn) or, after 20 s, killed.
    double forkToMapped(ProcessPairs::Child child, std::string &fault)
    {
        child.env["DISPLAY"] = m_display;
        child.env["QT_QPA_PLATFORM"] = "xcb";
        drain();
        m_kinds.clear();
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = ProcessPairs::start(child);
        double mapped = -1;
        const auto deadline = started + std::chrono::seconds(20);
        while (mapped < 0 && std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd p {xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&p, 1, 5);
                continue;
            }
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (create->parent == m_root && !create->override_redirect) {
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(m_connection, create->window, XCB_CW_EVENT_MASK,
                                                 &mask);
                    learnKind(create->window);
                }
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (property->atom == m_windowType)
                    learnKind(property->window);
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                const auto now = std::chrono::steady_clock::now();
                if (!map->override_redirect && isNormal(map->window))
                    mapped = std::chrono::duration<double>(now - started).count();
                break;
            }
            default:
                break;
            }
            free(event);
        }
        if (mapped < 0)
            kill(pid, SIGKILL);
        const ProcessPairs::Outcome out = ProcessPairs::finish(child, pid, started);
        fault = out.fault;
        if (mapped < 0) {
            std::string said = child.argv[0];
            said.append(" mapped no main window in 20 s on ").append(m_display);
            if (!out.fault.empty())
                said.append("; ").append(out.fault);
            fault = said;
        }
        return mapped;
    }

private:
    void startServer()
    {
        stopServer();
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        pollfd p {fds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0)
            m_display.assign(1, ':').append(number, std::strcspn(number, "\n"));
        close(fds[0]);
        if (!m_display.empty())
            m_connection = xcb_connect(m_display.c_str(), nullptr);
    }

    void stopServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
        m_server = -1;
        m_display.clear();
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    // The window's kind as it stands: nothing when the window is gone, or, unless missing
    // counts as ordinary, has no kind set.
    std::optional<bool> kindOf(xcb_window_t window, bool missingIsNormal)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_windowType, XCB_ATOM_ATOM, 0, 16), nullptr);
        if (!reply)
            return std::nullopt;
        const auto *types = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        std::optional<bool> normal;
        if (count > 0)
            normal = types[0] == m_normal;
        else if (missingIsNormal)
            normal = true;
        free(reply);
        return normal;
    }

    void learnKind(xcb_window_t window)
    {
        if (const std::optional<bool> normal = kindOf(window, false))
            m_kinds[window] = *normal;
    }

    // A window the program calls an ordinary one: not its splash. One already gone is judged by
    // the kind it was seen to have.
    bool isNormal(xcb_window_t window)
    {
        if (const std::optional<bool> normal = kindOf(window, true))
            return *normal;
        const auto known = m_kinds.find(window);
        return known != m_kinds.end() && known->second;
    }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    pid_t m_server = -1;
    std::string m_display;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_windowType = XCB_ATOM_NONE;
    xcb_atom_t m_normal = XCB_ATOM_NONE;
    std::map<xcb_window_t, bool> m_kinds; // by window: ordinary, as last seen
};
