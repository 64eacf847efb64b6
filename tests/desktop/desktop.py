"""What the desktop end-to-end tests share: a folder of their own with the built app copied in,
a private session bus, and processes run as an unprivileged user (sway will not run as root,
and what a real user's desktop does is the point)."""

import ctypes
import glob
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE
HERE = os.path.dirname(os.path.abspath(__file__))
BUS_CONFIG = os.path.join(HERE, "..", "support", "session-bus.conf")


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def outcome(story):
    """Runs story() and gives ctest's exit code: 0 passed, SKIP with the reason, 1 with the failure."""
    try:
        story()
    except Skip as skip:
        print("skipped: %s" % skip)
        return SKIP
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("1 passed, 0 failed")
    return 0


def die_with_parent():
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_for(what, check, timeout=20.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def need(*tools):
    for tool in tools:
        if not shutil.which(tool):
            raise Skip("%s is not installed (make deps installs it)" % tool)


class Desktop:
    """One test's world below a temporary folder: the app's copy, home, runtime folder, bus."""

    def __init__(self, build):
        self.build = os.path.abspath(build)
        if not os.access(os.path.join(self.build, "bin/pondly"), os.X_OK):
            raise Failure("%s/bin/pondly is not built" % self.build)
        self.uid = os.getuid()
        self.gid = os.getgid()
        if self.uid == 0:
            user = pwd.getpwnam("nobody")
            self.uid, self.gid = user.pw_uid, user.pw_gid
        self.root = tempfile.mkdtemp(prefix="pondly-desktop-")
        os.chmod(self.root, 0o755)
        self.processes = []
        # A clone in root's home is out of the user's reach: the app runs from a copy.
        self.app_dir = os.path.join(self.root, "app")
        os.makedirs(os.path.join(self.app_dir, "bin"))
        shutil.copy2(os.path.join(self.build, "bin/pondly"), os.path.join(self.app_dir, "bin/pondly"))
        shutil.copytree(os.path.join(self.build, "share"), os.path.join(self.app_dir, "share"))
        self.bus_config = os.path.join(self.root, "session-bus.conf")
        shutil.copy(BUS_CONFIG, self.bus_config)
        for folder in ("home", "data", "config", "cache", "runtime"):
            os.makedirs(self.path(folder))
        os.chmod(self.path("runtime"), 0o700)
        for dirpath, dirnames, filenames in os.walk(self.root):
            for name in [dirpath] + [os.path.join(dirpath, n) for n in filenames]:
                os.lchown(name, self.uid, self.gid)
        self.bus_address = None
        # The X server's cookie (xvfb-run keeps it in a folder of root's own).
        self.xauthority = None
        if os.environ.get("XAUTHORITY") and os.path.exists(os.environ["XAUTHORITY"]):
            self.xauthority = self.path("Xauthority")
            shutil.copy(os.environ["XAUTHORITY"], self.xauthority)
            os.lchown(self.xauthority, self.uid, self.gid)

    def copy_program(self, program):
        """A copy of a built helper where the user reaches it."""
        copy = self.path("app/bin", os.path.basename(program))
        shutil.copy2(program, copy)
        os.lchown(copy, self.uid, self.gid)
        return copy

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def write(self, relative, text):
        target = self.path(relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            f.write(text)
        for dirpath in [os.path.dirname(target), target]:
            os.lchown(dirpath, self.uid, self.gid)
        return target

    def demote(self):
        die_with_parent()
        if os.getuid() == 0:
            os.setgroups([])
            os.setgid(self.gid)
            os.setuid(self.uid)

    def env(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.path("home"),
            "XDG_DATA_HOME": self.path("data"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_CACHE_HOME": self.path("cache"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "LANGUAGE": "en", "LC_ALL": "C.UTF-8", "TZ": "UTC",
        }
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if extra.get("DISPLAY") and self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        env.update({k: v for k, v in extra.items() if v is not None})
        return env

    def spawn(self, args, env, log_name):
        log = open(self.path(log_name + ".log"), "ab")
        process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   preexec_fn=self.demote)
        process.log_path = self.path(log_name + ".log")
        self.processes.append(process)
        return process

    def run(self, args, env, timeout=20):
        return subprocess.run(args, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout, preexec_fn=self.demote)

    def start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + self.bus_config, "--nofork", "--print-address=1"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               preexec_fn=self.demote)
        self.processes.append(bus)
        self.bus_address = bus.stdout.readline().decode().strip()
        if not self.bus_address:
            raise Skip("a session bus would not start")

    def start_app(self, **extra):
        return self.spawn([self.path("app/bin/pondly")], self.env(**extra), "pondly")

    @staticmethod
    def stop(process, timeout=10):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def close(self, keep=False):
        for process in reversed(self.processes):
            self.stop(process)
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def tail(self, log_name, lines=30):
        try:
            with open(self.path(log_name + ".log"), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def glob(self, pattern):
        return glob.glob(self.path(pattern))
