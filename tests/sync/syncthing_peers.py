#!/usr/bin/env python3
"""Two real Syncthing peers sharing one folder, inside a network namespace with only loopback.

Each peer gets its own home (keys, config, database) and its own copy of the shared folder.
Both talk to each other and to us on 127.0.0.1 only; discovery, relays, NAT traversal, usage
and crash reports and upgrades are off, and the namespace has no other interface, so nothing
can leave the machine even if Syncthing tried.

As a module (from a script that called enter_private_network() first):

    with SyncthingPair(workdir) as pair:
        (pair.a.folder / "x.json").write_bytes(b"...")
        pair.wait_same("x.json")
        pair.partition(); ...; pair.heal()
        pair.conflict_copies(pair.b, "x.json")

As a command (it enters the namespace itself; needs root, syncthing, unshare and ip):

    syncthing_peers.py selftest [--work DIR]      the harness's own test (exit 77: skipped)
    syncthing_peers.py run [--work DIR] -- CMD    CMD runs beside two paired peers, with
                                                  SYNCTHING_PEERS naming their state file
    syncthing_peers.py pause|resume a|b, partition, heal, in-sync, wait-same NAME, conflicts [NAME]
                                                  for CMD: acts on the peers of SYNCTHING_PEERS

"pause a" makes a stop talking to b. Only a dials (see SyncthingPair.add_partner); heal()
resumes in the order that reconnects at once.
"""

import argparse
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET
from pathlib import Path

SKIP = 77
FOLDER_ID = "pondly"
LOOPBACK = "127.0.0.1"
NAMESPACE_MARK = "PONDLY_PRIVATE_NETWORK"
STATE_ENV = "SYNCTHING_PEERS"


class HarnessError(Exception):
    pass


def deadline_loop(timeout, what, interval=0.1):
    """Yields until the caller breaks out; raises once `timeout` seconds have passed."""
    end = time.monotonic() + timeout
    while True:
        yield
        if time.monotonic() >= end:
            raise HarnessError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


# ---------------------------------------------------------------- the namespace


def interfaces():
    # /proc/net belongs to this process's namespace; /sys/class/net would show the mounter's.
    with open("/proc/net/dev") as f:
        return [line.split(":")[0].strip() for line in f.readlines()[2:]]


def in_private_network():
    return os.environ.get(NAMESPACE_MARK) == "1" and interfaces() == ["lo"]


def unavailable_reason():
    """Why two peers can't run here, or None."""
    if os.geteuid() != 0:
        return "needs root for a private network namespace"
    for tool in ("syncthing", "unshare", "ip"):
        if shutil.which(tool) is None:
            return "%s is not installed" % tool
    if not in_private_network():
        probe = subprocess.run(["unshare", "-n", "true"], capture_output=True, timeout=10)
        if probe.returncode != 0:
            return "unshare -n fails here: %s" % probe.stderr.decode(errors="replace").strip()
    return None


def enter_private_network(argv=None):
    """Re-executes this script in a new network namespace with only loopback, up. Returns only
    when already inside one."""
    if in_private_network():
        return
    argv = sys.argv if argv is None else argv
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    os.execvpe("unshare", ["unshare", "-n", "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
                           sys.executable, *argv], env)


def sockets():
    """Every IPv4 and IPv6 TCP and UDP socket of this namespace: (kind, local, remote, state)."""
    found = []
    for kind in ("tcp", "tcp6", "udp", "udp6"):
        try:
            with open("/proc/net/" + kind) as f:
                lines = f.readlines()[1:]
        except FileNotFoundError:
            continue
        for line in lines:
            fields = line.split()
            found.append((kind, decode_address(fields[1]), decode_address(fields[2]), fields[3]))
    return found


def decode_address(text):
    host, port = text.split(":")
    raw = bytes.fromhex(host)
    # The kernel prints each 32-bit word in host (little-endian) order.
    raw = b"".join(raw[i:i + 4][::-1] for i in range(0, len(raw), 4))
    family = socket.AF_INET if len(raw) == 4 else socket.AF_INET6
    return "%s:%d" % (socket.inet_ntop(family, raw), int(port, 16))


TCP_LISTEN = "0A"
UDP_UNCONNECTED = "07"


def outside_loopback(entry):
    """Whether a socket listens on or talks to anything but 127.0.0.1."""
    kind, local, remote, state = entry
    if kind.endswith("6"):
        return True
    if local.rsplit(":", 1)[0] != LOOPBACK:
        return True
    unconnected = (kind == "tcp" and state == TCP_LISTEN) or (kind == "udp" and state == UDP_UNCONNECTED)
    return not (remote.rsplit(":", 1)[0] == LOOPBACK or (unconnected and remote == "0.0.0.0:0"))


class SocketWatch:
    """Samples the namespace's sockets in the background and keeps every one outside loopback."""

    def __init__(self, interval=0.05):
        self.interval = interval
        self.strays = set()
        self.samples = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while not self._stop.is_set():
            self.strays.update(e for e in sockets() if outside_loopback(e))
            self.samples += 1
            self._stop.wait(self.interval)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(5)


# ---------------------------------------------------------------- one peer


_handed_out = set()


def free_port():
    """A port free on loopback now and not handed out before (the peers bind them later)."""
    while True:
        with socket.socket() as s:
            s.bind((LOOPBACK, 0))
            port = s.getsockname()[1]
        if port not in _handed_out:
            _handed_out.add(port)
            return port


def die_with_parent():
    # A harness killed by ctest's timeout must not leave daemons behind in the namespace.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


# What a peer that must not reach anything but its partner sets in its config.xml.
QUIET_OPTIONS = {
    "globalAnnounceEnabled": "false",
    "localAnnounceEnabled": "false",
    "relaysEnabled": "false",
    "natEnabled": "false",
    "urAccepted": "-1",
    "urSeen": "3",
    "crashReportingEnabled": "false",
    "autoUpgradeIntervalH": "0",
    "startBrowser": "false",
    "announceLANAddresses": "false",
    "progressUpdateIntervalS": "1",
    # Redial a resumed partner soon (1.19 still waits about 5 s between rounds).
    "reconnectionIntervalS": "1",
}


class Peer:
    def __init__(self, name, root, syncthing="syncthing"):
        self.name = name
        self.home = root / ("home-" + name)
        self.folder = root / ("folder-" + name)
        self.log = self.home / "syncthing.log"
        self.syncthing = syncthing
        self.gui_port = 0
        self.listen_port = 0
        self.device_id = ""
        self.api_key = ""
        self.process = None

    @property
    def address(self):
        return "tcp://%s:%d" % (LOOPBACK, self.listen_port)

    def generate(self):
        self.home.mkdir(parents=True)
        self.folder.mkdir(parents=True)
        subprocess.run([self.syncthing, "generate", "--home=%s" % self.home, "--no-default-folder"],
                       check=True, capture_output=True, timeout=60)
        self.gui_port, self.listen_port = free_port(), free_port()
        config = self.home / "config.xml"
        tree = ET.parse(config)
        root = tree.getroot()
        me = root.find("device")
        self.device_id = me.get("id")
        me.set("name", "peer-" + self.name)
        gui = root.find("gui")
        gui.find("address").text = "%s:%d" % (LOOPBACK, self.gui_port)
        self.api_key = gui.find("apikey").text
        options = root.find("options")
        options.find("listenAddress").text = self.address
        for key, value in QUIET_OPTIONS.items():
            element = options.find(key)
            if element is None:
                element = ET.SubElement(options, key)
            element.text = value
        tree.write(config)

    def start(self):
        env = {k: v for k, v in os.environ.items() if k not in ("STGUIADDRESS", "STGUIAPIKEY", "STHOMEDIR")}
        # 1.19 forks a monitor even with --no-restart, and a kill of the monitor leaves its child
        # running; STMONITORED is how the monitor tells its child to be Syncthing itself.
        env.update(STNODEFAULTFOLDER="1", STNOUPGRADE="1", STNORESTART="1", STMONITORED="yes",
                   HOME=str(self.home))
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen(
                [self.syncthing, "serve", "--no-browser", "--no-restart", "--no-upgrade",
                 "--no-default-folder", "--home=%s" % self.home, "--logflags=3"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                preexec_fn=die_with_parent)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def request(self, method, path, body=None, timeout=10, **params):
        url = "http://%s:%d%s" % (LOOPBACK, self.gui_port, path)
        if params:
            url += "?" + urllib.parse.urlencode(params)
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(url, data=data, method=method, headers={"X-API-Key": self.api_key})
        if data is not None:
            req.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(req, timeout=timeout) as reply:
                raw = reply.read()
        except urllib.error.HTTPError as e:
            raise HarnessError("%s %s on peer %s: HTTP %d %s" % (
                method, path, self.name, e.code, e.read().decode(errors="replace").strip()))
        except OSError as e:
            if self.process is not None and not self.running():
                raise HarnessError("peer %s exited with %s\n%s" % (self.name, self.process.returncode, self.log_tail()))
            raise HarnessError("%s %s on peer %s: %s" % (method, path, self.name, e))
        if not raw:
            return None
        try:
            return json.loads(raw)
        except ValueError:
            return raw.decode(errors="replace")

    def get(self, path, **params):
        return self.request("GET", path, **params)

    def post(self, path, body=None, **params):
        return self.request("POST", path, body, **params)

    def wait_api(self, timeout):
        for _ in deadline_loop(timeout, "the REST API of peer %s" % self.name):
            if not self.running():
                raise HarnessError("peer %s exited with %s\n%s" % (self.name, self.process.returncode, self.log_tail()))
            try:
                if self.get("/rest/system/ping", timeout=2) == {"ping": "pong"}:
                    return
            except HarnessError:
                pass

    def connected_to(self, other):
        connections = self.get("/rest/system/connections")["connections"]
        return bool(connections.get(other.device_id, {}).get("connected"))

    def scan(self, sub=None):
        """Rescans the folder (or one path in it) now; returns once the scan is done."""
        params = {"folder": FOLDER_ID}
        if sub is not None:
            params["sub"] = sub
        self.request("POST", "/rest/db/scan", timeout=60, **params)

    def set_ignores(self, patterns):
        """The folder's .stignore, e.g. to keep an app's temporary files out of the sync."""
        self.post("/rest/db/ignores", {"ignore": list(patterns)}, folder=FOLDER_ID)

    def stop(self, timeout=15):
        if self.process is None:
            return
        if self.running():
            try:
                self.post("/rest/system/shutdown", timeout=5)
            except HarnessError:
                self.process.terminate()
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.process = None

    def log_tail(self, lines=30):
        try:
            return "\n".join(self.log.read_text(errors="replace").splitlines()[-lines:])
        except OSError:
            return "(no log)"

    def state(self):
        return {"name": self.name, "home": str(self.home), "folder": str(self.folder),
                "gui": "http://%s:%d" % (LOOPBACK, self.gui_port), "gui_port": self.gui_port,
                "listen": self.address, "listen_port": self.listen_port, "device": self.device_id,
                "api_key": self.api_key}

    @classmethod
    def from_state(cls, state):
        peer = cls(state["name"], Path(state["home"]).parent)
        peer.home, peer.folder = Path(state["home"]), Path(state["folder"])
        peer.gui_port, peer.listen_port = state["gui_port"], state["listen_port"]
        peer.device_id, peer.api_key = state["device"], state["api_key"]
        return peer


# ---------------------------------------------------------------- the pair


def conflict_copies(folder, name=None):
    """Syncthing's conflict copies in a folder: `<stem>.sync-conflict-<date>-<time>-<dev><ext>`,
    of `name` only when given."""
    found = []
    for path in sorted(Path(folder).iterdir()):
        if ".sync-conflict-" not in path.name:
            continue
        stem, _, rest = path.name.partition(".sync-conflict-")
        if name is not None:
            want_stem, dot, ext = name.rpartition(".")
            if not dot:
                want_stem, ext = name, ""
            if stem != want_stem or not rest.endswith(("." + ext) if ext else ""):
                continue
        found.append(path)
    return found


class SyncthingGroup:
    """Peers named `names` (a, b, c, ...), each paired with every other, sharing FOLDER_ID as
    each one's folder. Of two peers only the one named first dials (see add_partners)."""

    def __init__(self, root, names=("a", "b", "c"), timeout=60.0, syncthing="syncthing", rescan_s=10):
        self.root = Path(root)
        self.timeout = timeout
        self.rescan_s = rescan_s
        self.peers = tuple(Peer(name, self.root, syncthing) for name in names)
        for peer in self.peers:
            setattr(self, peer.name, peer)
        self.paused = set()  # (peer, other) names: peer does not talk to other

    def peer(self, name):
        return {p.name: p for p in self.peers}[name]

    def others(self, peer):
        return [p for p in self.peers if p is not peer]

    def dials(self, peer, other):
        return self.peers.index(peer) < self.peers.index(other)

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        if not in_private_network():
            raise HarnessError("refusing to start Syncthing outside a private network namespace")
        for peer in self.peers:
            peer.generate()
        for peer in self.peers:
            peer.start()
        for peer in self.peers:
            peer.wait_api(self.timeout)
        # The called first, so that a first dial is not turned away by a peer that does not know
        # its caller yet.
        for peer in reversed(self.peers):
            self.add_partners(peer)
        for peer in self.peers:
            peer.post("/rest/config/folders", {
                "id": FOLDER_ID, "label": FOLDER_ID, "path": str(peer.folder), "type": "sendreceive",
                "devices": [{"deviceID": p.device_id} for p in self.peers],
                "fsWatcherEnabled": True, "fsWatcherDelayS": 1, "rescanIntervalS": self.rescan_s})
        self.wait_connected()
        self.wait_idle()

    def add_partners(self, peer):
        # Syncthing 1.19 takes new connections one at a time, hello included, so two peers that
        # dial each other at the same moment each wait for the other's hello until a 20 s
        # timeout, which happened in one start or heal out of five. The one named later knows
        # the other as "dynamic", which with discovery off is no address at all, and takes its calls.
        for other in self.others(peer):
            peer.post("/rest/config/devices", {
                "deviceID": other.device_id, "name": "peer-" + other.name,
                "addresses": [other.address] if self.dials(peer, other) else ["dynamic"],
                "autoAcceptFolders": False})

    def stop(self):
        for peer in self.peers:
            try:
                peer.stop()
            except Exception as e:  # the others must still be stopped
                print("stopping peer %s: %s" % (peer.name, e), file=sys.stderr)

    def talking(self, peer, other):
        return (peer.name, other.name) not in self.paused and (other.name, peer.name) not in self.paused

    def wait_connected(self, timeout=None):
        for _ in deadline_loop(timeout or self.timeout, "the peers to connect"):
            if all(p.connected_to(o) for p in self.peers for o in self.others(p) if self.talking(p, o)):
                return

    def wait_idle(self, timeout=None):
        """Until every peer has the folder up and nothing to scan or pull."""
        for _ in deadline_loop(timeout or self.timeout, "the folder to be idle on every peer"):
            if all(self.folder_status(p).get("state") == "idle" for p in self.peers):
                return

    def folder_status(self, peer):
        return peer.get("/rest/db/status", folder=FOLDER_ID)

    def pause(self, peer, other):
        """peer stops talking to other (the other may still try)."""
        peer.post("/rest/system/pause", device=other.device_id)
        self.paused.add((peer.name, other.name))
        for _ in deadline_loop(self.timeout, "peer %s to drop %s" % (peer.name, other.name)):
            if not peer.connected_to(other):
                return

    def resume(self, peer, other):
        peer.post("/rest/system/resume", device=other.device_id)
        self.paused.discard((peer.name, other.name))

    def isolate(self, peer):
        """Cut off from every other peer, both ways: no change crosses until rejoin(peer)."""
        for other in self.others(peer):
            self.pause(peer, other)
            self.pause(other, peer)
        for _ in deadline_loop(self.timeout, "%s to be cut off" % peer.name):
            if not any(peer.connected_to(o) or o.connected_to(peer) for o in self.others(peer)):
                return

    def rejoin(self, peer):
        # The called first: a dial that the other turns away as paused makes the dialer wait
        # 15 s or more before the next one.
        for other in self.others(peer):
            caller, called = (peer, other) if self.dials(peer, other) else (other, peer)
            self.resume(called, caller)
            self.resume(caller, called)
        self.wait_connected()

    def in_sync(self, peers=None):
        """Each of `peers` (default all) connected to the others, with everything they announced and
        nothing left to pull."""
        peers = list(peers or self.peers)
        for peer in peers:
            for other in peers:
                if other is peer:
                    continue
                if not peer.connected_to(other):
                    return False
                completion = peer.get("/rest/db/completion", folder=FOLDER_ID, device=other.device_id)
                if completion.get("completion") != 100:
                    return False
            status = self.folder_status(peer)
            if status.get("state") != "idle" or status.get("needTotalItems"):
                return False
        return True

    def wait_in_sync(self, timeout=None, peers=None):
        for _ in deadline_loop(timeout or self.timeout, "the peers to be in sync", interval=0.2):
            if self.in_sync(peers):
                return

    def wait_same(self, name, timeout=None, peers=None):
        """Until `name` exists on every one of `peers` (default all) with the same bytes; returns them."""
        peers = list(peers or self.peers)
        for _ in deadline_loop(timeout or self.timeout, "%s to be the same on every peer" % name):
            try:
                contents = {(p.folder / name).read_bytes() for p in peers}
            except FileNotFoundError:
                continue
            if len(contents) == 1:
                return contents.pop()

    def wait_gone(self, name, timeout=None, peers=None):
        """Until `name` is on none of `peers` (default all)."""
        peers = list(peers or self.peers)
        for _ in deadline_loop(timeout or self.timeout, "%s to be gone from every peer" % name):
            if not any((p.folder / name).exists() for p in peers):
                return

    def conflict_copies(self, peer, name=None):
        return conflict_copies(peer.folder, name)

    def state(self):
        return {"folder_id": FOLDER_ID, "timeout": self.timeout, "peers": [p.state() for p in self.peers]}

    @classmethod
    def attach(cls, state_file):
        """The peers a `run` command started, for the command it runs."""
        state = json.loads(Path(state_file).read_text())
        group = cls.__new__(cls)
        group.timeout = state["timeout"]
        group.peers = tuple(Peer.from_state(s) for s in state["peers"])
        for peer in group.peers:
            setattr(group, peer.name, peer)
        group.paused = set()
        group.root = group.peers[0].home.parent
        return group

    def logs(self):
        return "\n".join("--- peer %s (%s)\n%s" % (p.name, p.log, p.log_tail()) for p in self.peers)


class SyncthingPair(SyncthingGroup):
    """Peers a and b, paired, sharing FOLDER_ID as a.folder and b.folder."""

    def __init__(self, root, timeout=60.0, syncthing="syncthing", rescan_s=10):
        super().__init__(root, ("a", "b"), timeout, syncthing, rescan_s)

    def other(self, peer):
        return self.b if peer is self.a else self.a

    def partition(self):
        """Both sides paused: no change crosses until heal()."""
        self.isolate(self.a)

    def heal(self):
        self.rejoin(self.a)


# ---------------------------------------------------------------- the harness's own test


def check(condition, message):
    if not condition:
        raise HarnessError(message)


def selftest(pair, say):
    a, b = pair.a, pair.b
    for peer in pair.peers:
        options = peer.get("/rest/config/options")
        for key in ("globalAnnounceEnabled", "localAnnounceEnabled", "relaysEnabled", "natEnabled",
                    "crashReportingEnabled"):
            check(options[key] is False, "peer %s has %s on" % (peer.name, key))
        check(options["urAccepted"] == -1 and options["autoUpgradeIntervalH"] == 0,
              "peer %s may report usage or upgrade" % peer.name)
        check(options["listenAddresses"] == [peer.address], "peer %s listens on %s" % (peer.name, options["listenAddresses"]))
        folder = peer.get("/rest/config/folders/" + FOLDER_ID)
        check(folder["fsWatcherEnabled"] and folder["fsWatcherDelayS"] == 1, "peer %s does not watch the folder" % peer.name)
        partner = peer.get("/rest/config/devices/" + pair.other(peer).device_id)
        dials = [pair.other(peer).address] if peer is pair.a else ["dynamic"]
        check(partner["addresses"] == dials, "peer %s dials %s" % (peer.name, partner["addresses"]))
    say("both up and paired")

    for writer in pair.peers:
        name = "from-%s.txt" % writer.name
        (writer.folder / name).write_bytes(b"written on %s\n" % writer.name.encode())
        check(pair.wait_same(name) == b"written on %s\n" % writer.name.encode(), "%s changed on the way" % name)
        say("a file written on %s reached %s" % (writer.name, pair.other(writer).name))

    shared = "pondly-0123456789abcdef0123456789abcdef.json"
    (a.folder / shared).write_bytes(b'{"before": true}\n')
    pair.wait_same(shared)
    pair.wait_in_sync()
    pair.partition()
    say("apart")
    variants = {b'{"side": "a"}\n', b'{"side": "b", "longer": true}\n'}
    for peer, content in zip(pair.peers, sorted(variants)):
        (peer.folder / shared).write_bytes(content)
        peer.scan(shared)
    time.sleep(1.5)
    check(not a.connected_to(b) and (a.folder / shared).read_bytes() != (b.folder / shared).read_bytes(),
          "a change crossed the partition")
    pair.heal()
    say("together again")
    for _ in deadline_loop(pair.timeout, "a conflict copy of %s on both peers" % shared):
        copies = [pair.conflict_copies(p, shared) for p in pair.peers]
        if all(copies) and [c.name for c in copies[0]] == [c.name for c in copies[1]]:
            break
    check(len(copies[0]) == 1, "more than one conflict copy: %s" % [c.name for c in copies[0]])
    pair.wait_same(shared)
    pair.wait_same(copies[0][0].name)
    pair.wait_in_sync()
    kept = {(a.folder / shared).read_bytes(), copies[0][0].read_bytes()}
    check(kept == variants, "the conflict lost a side: %r" % kept)
    check(copies[0][0].name.startswith("pondly-0123456789abcdef0123456789abcdef.sync-conflict-")
          and copies[0][0].name.endswith(".json"), "an unexpected conflict name: %s" % copies[0][0].name)
    say("conflict copy %s on both" % copies[0][0].name)


def run_selftest(work):
    watch = SocketWatch()
    started = time.monotonic()

    def say(what):
        print("%6.1f s  %s" % (time.monotonic() - started, what), flush=True)

    with watch:
        pair = SyncthingPair(work)
        try:
            with pair:
                selftest(pair, say)
                pair_ports = {p.listen_port for p in pair.peers}
                seen_pair = any(kind == "tcp" and state == "01" and int(remote.rsplit(":", 1)[1]) in pair_ports
                                for kind, _, remote, state in sockets())
        except BaseException:
            print(pair.logs(), file=sys.stderr)
            raise
    say("both stopped")
    check(watch.samples > 10 and seen_pair, "the socket watch saw nothing of the pair")
    # The watch would see a socket that is not on loopback.
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as wide:
        wide.bind(("0.0.0.0", 0))
        check(any(outside_loopback(e) and e[1] == "0.0.0.0:%d" % wide.getsockname()[1] for e in sockets()),
              "a socket on 0.0.0.0 went unnoticed")
    check(not watch.strays, "sockets outside 127.0.0.1: %s" % sorted(watch.strays))
    for peer in pair.peers:
        log = peer.log.read_text(errors="replace")
        check("network is unreachable" not in log, "peer %s tried to leave loopback:\n%s" % (peer.name, log))
    say("every socket of %d samples on 127.0.0.1 only" % watch.samples)


# ---------------------------------------------------------------- the command


def prepare_work(path):
    if path is None:
        return Path(tempfile.mkdtemp(prefix="syncthing-peers-")), True
    path = Path(path).resolve()
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("selftest", "run"):
        sub = commands.add_parser(name)
        sub.add_argument("--work", help="a folder for both peers (emptied first; default: a temporary one)")
        sub.add_argument("--syncthing", default="syncthing")
        if name == "run":
            sub.add_argument("cmd", nargs=argparse.REMAINDER)
    for name in ("pause", "resume"):
        commands.add_parser(name).add_argument("peer", choices=("a", "b"))
    commands.add_parser("partition")
    commands.add_parser("heal")
    commands.add_parser("in-sync")
    commands.add_parser("wait-same").add_argument("name")
    commands.add_parser("conflicts").add_argument("name", nargs="?")
    args = parser.parse_args()

    if args.command not in ("selftest", "run"):
        pair = SyncthingPair.attach(os.environ[STATE_ENV])
        if args.command in ("pause", "resume"):
            peer = pair.peer(args.peer)
            getattr(pair, args.command)(peer, pair.other(peer))
        elif args.command == "partition":
            pair.partition()
        elif args.command == "heal":
            pair.heal()
        elif args.command == "in-sync":
            pair.wait_in_sync()
        elif args.command == "wait-same":
            sys.stdout.buffer.write(pair.wait_same(args.name))
        else:
            print(json.dumps({p.name: [c.name for c in pair.conflict_copies(p, args.name)] for p in pair.peers}))
        return 0

    reason = unavailable_reason()
    if reason:
        print("skipped: " + reason)
        return SKIP
    enter_private_network()
    if shutil.which(args.syncthing) is None:
        print("skipped: %s is not installed" % args.syncthing)
        return SKIP
    work, temporary = prepare_work(args.work)
    try:
        if args.command == "selftest":
            run_selftest(work)
            print("passed")
            return 0
        cmd = args.cmd[1:] if args.cmd[:1] == ["--"] else args.cmd
        if not cmd:
            parser.error("run needs a command after --")
        with SyncthingPair(work, syncthing=args.syncthing) as pair:
            state_file = work / "peers.json"
            state_file.write_text(json.dumps(pair.state(), indent=2))
            env = dict(os.environ, **{STATE_ENV: str(state_file)})
            rc = subprocess.call(cmd, env=env)
            if rc != 0:
                print(pair.logs(), file=sys.stderr)
            return rc
    except HarnessError as e:
        print("FAIL: %s" % e, file=sys.stderr)
        temporary = False
        print("the peers' files are kept in %s" % work, file=sys.stderr)
        return 1
    finally:
        if temporary:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
