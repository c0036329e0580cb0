#!/usr/bin/env python3
"""A small StatusNotifierItem host for tests, on the session bus of the caller.

  sni_host.py serve <record-file>
      Owns org.kde.StatusNotifierWatcher (with a registered host, as a desktop
      panel has) and org.freedesktop.Notifications. Every registered item and
      every notification is appended to <record-file> as one JSON line. Runs
      until killed.
  sni_host.py inspect
      Prints, as JSON, the first registered item: its properties and its menu
      (com.canonical.dbusmenu), opened as a panel opens it.
  sni_host.py click-menu <label>
      Clicks the menu item with that label, as a panel does.
  sni_host.py click-notice <id>
      Clicks the notification <id> (its default action).
"""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
NOTIFICATIONS = "org.freedesktop.Notifications"
MENU = "com.canonical.dbusmenu"
CONTROL = "org.harukopier.TestHost"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []
        self.record = record

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or only its object path.
        name = service if not service.startswith("/") else sender
        path = service if service.startswith("/") else "/StatusNotifierItem"
        self.items.append(f"{name}{path}")
        self.record({"registered": str(name), "path": str(path), "sender": str(sender)})
        self.StatusNotifierItemRegistered(f"{name}{path}")

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self._properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties()

    # Declares the properties too (dbus-python lists only methods and signals):
    # a client that reads them through introspection (Qt's QDBusInterface) finds them.
    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return f"""<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="{PROPERTIES}">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
  </interface>
</node>"""


class Notifications(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = record
        self.next_id = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.next_id += 1
        self.record({"notification": self.next_id, "app": str(app), "summary": str(summary),
                     "body": str(body), "actions": [str(a) for a in actions]})
        return dbus.UInt32(self.next_id)

    @dbus.service.method(NOTIFICATIONS, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NOTIFICATIONS, out_signature="ssss")
    def GetServerInformation(self):
        return ("test-host", "harukopier", "1", "1.2")

    @dbus.service.method(NOTIFICATIONS, in_signature="u")
    def CloseNotification(self, notification):
        self.NotificationClosed(notification, 3)

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, notification, reason):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, notification, action):
        pass

    # The test's own way to click a notification.
    @dbus.service.method(CONTROL, in_signature="u")
    def Click(self, notification):
        self.ActionInvoked(notification, "default")


def serve(record_file):
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    def record(entry):
        with open(record_file, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")

    watcher = Watcher(bus, record)
    notifications = Notifications(bus, record)
    names = [dbus.service.BusName(WATCHER, bus), dbus.service.BusName(NOTIFICATIONS, bus)]
    record({"serving": True})
    GLib.MainLoop().run()
    del watcher, notifications, names


def first_item(bus):
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES)
    if not items:
        sys.exit("no item registered")
    service, _, path = str(items[0]).partition("/")
    return bus.get_object(service, "/" + path)


def plain(value):
    """D-Bus values as JSON values; a byte array (ARGB32 pixels) as its length and
    the number of its pixels that are not fully transparent."""
    if isinstance(value, dbus.Array) and value.signature == "y":
        return {"bytes": len(value), "opaque": sum(1 for i in range(0, len(value), 4) if value[i] != 0)}
    if isinstance(value, (dbus.Array, list, tuple, dbus.Struct)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte, dbus.Int16, dbus.UInt16)):
        return int(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    return value


def menu_of(bus, item):
    path = str(item.Get(ITEM, "Menu", dbus_interface=PROPERTIES))
    if path in ("", "/", "/NO_DBUSMENU"):
        return path, None, None
    menu = bus.get_object(item.bus_name, path)
    # As a panel does before it shows the menu.
    menu.AboutToShow(dbus.Int32(0), dbus_interface=MENU)
    menu.Event(dbus.Int32(0), "opened", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
    _, layout = menu.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"), dbus_interface=MENU)
    return path, menu, layout


def inspect():
    bus = dbus.SessionBus()
    item = first_item(bus)
    properties = plain(item.GetAll(ITEM, dbus_interface=PROPERTIES))
    path, menu, layout = menu_of(bus, item)
    entries = []
    if menu is not None:
        for child_id, child_props, _ in layout[2]:
            entry = {"id": int(child_id)}
            entry.update(plain(child_props))
            entries.append(entry)
        menu.Event(dbus.Int32(0), "closed", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
    properties["MenuItems"] = entries
    print(json.dumps(properties, ensure_ascii=False))


def click_menu(label):
    bus = dbus.SessionBus()
    item = first_item(bus)
    _, menu, layout = menu_of(bus, item)
    if menu is None:
        sys.exit("the item has no menu")
    for child_id, child_props, _ in layout[2]:
        if str(child_props.get("label", "")) == label:
            menu.Event(child_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
            return
    sys.exit(f"no menu item {label}")


def click_notice(notification):
    bus = dbus.SessionBus()
    host = bus.get_object(NOTIFICATIONS, "/org/freedesktop/Notifications")
    host.Click(dbus.UInt32(int(notification)), dbus_interface=CONTROL)


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "serve":
        serve(sys.argv[2])
    elif command == "inspect":
        inspect()
    elif command == "click-menu":
        click_menu(sys.argv[2])
    elif command == "click-notice":
        click_notice(sys.argv[2])
    else:
        sys.exit(__doc__)
