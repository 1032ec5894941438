#!/usr/bin/env python3
"""The program as assistive technology meets it: started under Xvfb with its own D-Bus
session and the accessibility bridge on, beside an emulated module; through AT-SPI every
control of both panels is found by its accessible name (the names the panel file gives),
the acquisition button and the digital lines are worked, and the lights' states read.

usage: atspi_test.py PROGRAM EMULATOR PANEL_FILE
Every step has a short time-out; any failure ends the test with a message."""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

STEP = 15.0  # seconds any one step may take
XVFB_LOG = os.path.join(tempfile.gettempdir(), "qarn-atspi-xvfb-%d.log" % os.getpid())


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def names_in_panel_file(path):
    """Accessible names of the controls of panels 2 and 3, by panel."""
    root = ET.parse(path).getroot()
    panels = {}
    for panel in root.iter("widget"):
        resource = panel.find("property[@name='panelResource']/number")
        if resource is None:
            continue
        names = []
        for w in panel.iter("widget"):
            props = {p.get("name"): p for p in w.findall("property")}
            if "ctrlNumber" not in props:
                continue
            kind = props.get("ctrlKind")
            if kind is not None and kind.findtext("string") == "timer":
                continue
            name = props.get("accessibleName")
            if name is None:
                fail("%s has no accessibleName in the panel file" % w.get("name"))
            names.append(name.findtext("string"))
        panels[int(resource.text)] = names
    return panels


def start_xvfb(env):
    """A server of our own on the first free display, which it names once it is ready;
    what it says goes to a log, shown if the program cannot reach it."""
    read, write = os.pipe()
    with open(XVFB_LOG, "wb") as log:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                 "1280x720x24", "-nolisten", "tcp"],
                                pass_fds=(write,), env=env,
                                stdout=subprocess.DEVNULL, stderr=log)
    os.close(write)
    display = read_line(read)
    os.close(read)
    if not display.isdigit():
        xvfb.kill()
        xvfb.wait()
        fail("Xvfb did not start" + xvfb_said())
    return xvfb, ":" + display


def read_line(fd):
    """The server writes its display number and the newline in two writes: the pipe may
    close only after the second, or the server dies of the write it could not make."""
    got = b""
    deadline = time.monotonic() + STEP
    while not got.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        more = os.read(fd, 64)
        if not more:
            break
        got += more
    return got.decode().strip()


def xvfb_said():
    try:
        with open(XVFB_LOG, "rb") as log:
            text = log.read().decode(errors="replace").strip()
    except OSError:
        return ""
    return "; Xvfb said:\n" + text[-2000:] if text else ""


def start_dbus(env):
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    ready, _, _ = select.select([bus.stdout], [], [], STEP)
    if not ready:
        fail("the D-Bus session did not start")
    return bus, bus.stdout.readline().decode().strip()


def wait_for(what, probe):
    deadline = time.monotonic() + STEP
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail("waited in vain for " + what)


def main():
    program, emulator, panel_file = sys.argv[1:4]
    expected = names_in_panel_file(panel_file)
    home = tempfile.mkdtemp(prefix="qarn-atspi-")
    os.chmod(home, 0o700)
    env = dict(os.environ)
    env.update({"XDG_RUNTIME_DIR": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "ORVDEV_DIR": os.path.join(home, "orvdev"), "NO_AT_BRIDGE": "0",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
    env.pop("QT_QPA_PLATFORM", None)  # a real window, on the X server
    children = []
    try:
        xvfb, display = start_xvfb(env)
        children.append(xvfb)
        bus, address = start_dbus(env)
        children.append(bus)
        env.update({"DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address})
        os.environ.update({"DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
                           "XDG_RUNTIME_DIR": home})
        module = subprocess.Popen([emulator, "--dir", env["ORVDEV_DIR"], "--slot", "0",
                                   "--loopback-ttl"], env=env, stdout=subprocess.DEVNULL)
        children.append(module)
        wait_for("the emulated module",
                 lambda: os.path.exists(os.path.join(env["ORVDEV_DIR"], "OrvDevUsb0")))
        app = subprocess.Popen([program], env=env, cwd=home)
        children.append(app)
        check(expected, app)
        code = wait_for("the program's end after «Выход»",
                        lambda: app.poll() is not None and [app.returncode])[0]
        if code != 0:
            fail("the program ended with %d" % code)
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.send_signal(signal.SIGTERM)
                try:
                    child.wait(3)
                except subprocess.TimeoutExpired:
                    child.kill()
        if os.path.exists(XVFB_LOG):
            os.remove(XVFB_LOG)
        shutil.rmtree(home, ignore_errors=True)
    print("atspi: every control of both panels found by its name; lights read", flush=True)


def check(expected, app):
    import pyatspi

    def application():
        if app.poll() is not None:
            fail("the program ended early with %d%s" % (app.returncode, xvfb_said()))
        desktop = pyatspi.Registry.getDesktop(0)
        for a in desktop:
            if a is not None and a.name == "qarn_test" and a.childCount > 0:
                return a
        return None

    qarn = wait_for("the program on the accessibility bus", application)

    def named(name, role=None):
        def probe():
            found = pyatspi.findDescendant(
                qarn, lambda a: a is not None and a.name == name and
                (role is None or a.getRole() == role), True)
            return found
        return wait_for("a control named «%s»" % name, probe)

    def press(name):
        control = named(name)
        action = control.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "Toggle", "toggle"):
                action.doAction(i)
                return
        fail("«%s» cannot be pressed" % name)

    def light(name):
        text = named(name).queryText()
        return text.getText(0, -1)

    def names_shown():
        shown = set()
        for a in pyatspi.findAllDescendants(qarn, lambda a: a is not None and bool(a.name)):
            shown.add(a.name)
        return shown

    # The main panel: every control by its name.
    shown = wait_for("the main panel's controls", lambda: (lambda s: s if expected[2][0] in s else None)(names_shown()))
    missing = [n for n in expected[2] if n not in shown]
    if missing:
        fail("not found by name on the main panel: %s" % ", ".join(missing))
    ranges = [n for n in expected[2] if n.startswith("Диапазон канала")]
    if len(ranges) != 8:
        fail("eight range selectors by their own names, found %d" % len(ranges))
    if named("Диапазон канала 3").getRole() != pyatspi.ROLE_COMBO_BOX:
        fail("«Диапазон канала 3» is no combo box")
    if named("График").getRole() != pyatspi.ROLE_CHART:
        fail("the graph is no chart")

    # The acquisition button: the status light turns green and the graph shows a trace.
    before = light("Итог последнего действия")
    press("Сбор данных")
    wait_for("the status light to turn green (it was «%s»)" % before,
             lambda: light("Итог последнего действия") == "горит, зелёный")
    press("Стоп потока")
    wait_for("the graph to describe its trace",
             lambda: "Кривых: 1" in named("График").description)

    # A digital output looped back to its input: the input's light comes on.
    if light("Цифровой вход 3") != "не горит":
        fail("input 3 lit before anything was set: %s" % light("Цифровой вход 3"))
    press("Цифровой выход 3")
    press("Установить выходы")
    time.sleep(0.3)  # the output's press lands before the read
    press("Считать входы")
    wait_for("input 3 to light up", lambda: light("Цифровой вход 3").startswith("горит"))

    # The synchronisation panel: every control by its name, closed again.
    press("Синхронизация")
    shown = wait_for("the synchronisation panel", lambda: (lambda s: s if expected[3][0] in s else None)(names_shown()))
    missing = [n for n in expected[3] if n not in shown]
    if missing:
        fail("not found by name on the synchronisation panel: %s" % ", ".join(missing))
    press("Закрыть синхронизацию")
    press("Выход")


if __name__ == "__main__":
    main()
