#!/usr/bin/env python3
"""Start-up time and memory of the shell, side by side with the engine's floor
and with Chromium in app mode, on the same POS page served on loopback.

Start-up: from just before the process is started to the page's load event,
which the page reports with Date.now() in a fetch POST to this server.
First pixels: from the same start to the first time the screen shows one of
the page's own colours, the splash background #0e2a5f (the shell's splash) or
the POS page's header #1d3557 (any of the three), as a user's eye would see
it: bench/colour_watch polls a column of the X root window. POS pixels: to the
first time the POS page's header shows. The colour at the middle of that
column is followed too; a colour there between the first pixels and the POS
pixels other than the splash background is a flash.
Memory: the proportional set size (PSS) of the whole process tree, read from
/proc/PID/smaps_rollup one second after the load event, and the tree's private
dirty memory beside it (PSS shares library pages with any other process that
maps them, also outside the tree, so it varies with what else runs), and the
tree's resident memory with each page counted once, which other programs
cannot move. With --memory-detail,
where it goes: PSS by process and mapping, from /proc/PID/smaps.

The three programs run interleaved, one run of each per round, with the order
rotated every round so that none always runs on a warm or cold machine. Each
run gets fresh data, cache and config folders. Needs a display (DISPLAY set).

Usage: startup_memory.py --shell PATH --floor PATH [--chromium PATH]
                         [--before PATH] [--watch PATH] [--runs N] [--json FILE]
                         [--memory-detail]
--before runs another build of the shell alongside, as "before", for the
before/after figures of a change.
"""
import argparse
import http.server
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

POS_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>POS</title>
<style>
body { margin: 0; font: 14px sans-serif; display: grid;
       grid-template-columns: 1fr 360px; height: 100vh; }
header { grid-column: 1 / 3; background: #1d3557; color: #fff; padding: 8px 16px; }
main { display: grid; grid-template-columns: repeat(6, 1fr); gap: 8px; padding: 8px;
       overflow: auto; }
.item { border: 1px solid #ccd; border-radius: 6px; padding: 12px; background: #f6f8fb; }
aside { border-left: 1px solid #ccd; padding: 8px; }
table { width: 100%%; border-collapse: collapse; }
td { border-bottom: 1px solid #eee; padding: 4px; }
</style></head>
<body>
<header>Till 1 &middot; Velmorika POS</header>
<main>%(items)s</main>
<aside><h2>Cart</h2><table>%(rows)s</table><p><b>Total</b> 0.00</p></aside>
<script>
const started = performance.now();
const cart = [];
document.querySelectorAll('.item').forEach((el) =>
  el.addEventListener('click', () => cart.push(el.dataset.sku)));
window.addEventListener('load', () => {
  const body = JSON.stringify({ now: Date.now(), origin: performance.timeOrigin,
                                ua: navigator.userAgent });
  fetch('/loaded', { method: 'POST', body, headers: { 'Content-Type': 'application/json' } });
});
</script>
</body></html>
"""


def pos_page():
    items = "".join(
        f'<div class="item" data-sku="SKU{i:04}"><b>Article {i}</b><br>{i * 1.25:.2f}</div>'
        for i in range(120))
    rows = "".join(f"<tr><td>Line {i}</td><td>{i}.00</td></tr>" for i in range(12))
    return (POS_PAGE % {"items": items, "rows": rows}).encode()


class Reports:
    """The load reports that arrive from the page, one per run."""

    def __init__(self):
        self._cond = threading.Condition()
        self._items = []

    def add(self, report):
        with self._cond:
            self._items.append(report)
            self._cond.notify_all()

    def clear(self):
        with self._cond:
            self._items.clear()

    def wait(self, timeout):
        with self._cond:
            self._cond.wait_for(lambda: self._items, timeout)
            return self._items[0] if self._items else None


def serve(reports):
    page = pos_page()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def _send(self, code, body, kind):
            self.send_response(code)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if self.path.startswith("/health"):
                self._send(200, b'{"status":"ok"}', "application/json")
            elif self.path.startswith("/favicon"):
                self._send(404, b"", "text/plain")
            else:
                self._send(200, page, "text/html; charset=utf-8")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if self.path == "/loaded":
                try:
                    reports.add(json.loads(body))
                except ValueError:
                    pass
            self._send(204, b"", "text/plain")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


SPLASH_COLOUR = "0e2a5f"
POS_COLOUR = "1d3557"


class ColourWatch:
    """The screen watcher of one run: started before the program, read after."""

    def __init__(self, path):
        self.lines = []
        self._popen = None
        if not path:
            return
        # Left of the middle, where every window of the bench lies and the
        # splash shows only its background.
        self._popen = subprocess.Popen([path, "-300", SPLASH_COLOUR, POS_COLOUR],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self._popen.stdout.readline().strip() != "ready":
            self._popen = None
            return
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self._popen.stdout:
            self.lines.append(line.split())

    def finish(self):
        if not self._popen:
            return
        self._popen.stdin.close()
        self._popen.wait(timeout=10)
        self._reader.join(timeout=10)

    def figures(self, start_ms):
        """First pixels and POS pixels in ms from start_ms, and the flash colours."""
        if not self.lines:
            return {}
        desktop = self.lines[0][1]
        first = pos = None
        flashes = []
        for when, probe, present in ((float(w), p, c) for w, p, c in self.lines[1:]):
            colours = present.split(",")
            if first is None and (SPLASH_COLOUR in colours or POS_COLOUR in colours):
                first = when
            if pos is None and POS_COLOUR in colours:
                pos = when
            if pos is None and probe not in (desktop, SPLASH_COLOUR) and \
                    POS_COLOUR not in colours:
                flashes.append(probe)
        out = {"flashes": flashes}
        if first is not None:
            out["first_pixels_ms"] = first - start_ms
        if pos is not None:
            out["pos_pixels_ms"] = pos - start_ms
        return out


def children_of():
    """Maps each pid to its child pids, from /proc."""
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: split after the last ')'.
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        tree.setdefault(ppid, []).append(int(entry))
    return tree


def process_tree(root):
    tree = children_of()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(tree.get(pid, []))
    return found


def rollup_kib(pid, fields):
    total = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.split(":")[0] in fields:
                    total += int(line.split()[1])
    except OSError:
        pass
    return total


def pss_kib(pid):
    return rollup_kib(pid, ("Pss",))


def private_dirty_kib(pid):
    """Pages written by this process alone (its heaps, the libraries' relocated
    data): unlike PSS, neither lowered nor raised by other programs on the
    machine that map the same libraries (other WebKit processes)."""
    return rollup_kib(pid, ("Private_Dirty",))


def resident_once_kib(pids):
    """The tree's resident memory with every page counted once: each process's
    anonymous pages, and each mapped file or shared-memory region once, as
    many of its pages as the process holding most of them has resident.
    Unlike PSS, other programs on the machine that map the same libraries
    change nothing here; unlike private dirty memory, library code and the
    buffers shared with the X server count too."""
    anonymous = 0
    regions = {}
    for pid in pids:
        for header, sizes in smaps_mappings(pid):
            kib = sizes.get("Rss", 0)
            start, end = (int(x, 16) for x in header[0].split("-"))
            offset, device, inode = header[2], header[3], header[4]
            if inode == "0":
                anonymous += kib
            else:
                key = (device, inode, offset, end - start)
                regions[key] = max(regions.get(key, 0), kib)
    return anonymous + sum(regions.values())


def smaps_mappings(pid):
    """Each mapping of /proc/PID/smaps: its header split into address, perms,
    offset, device, inode and name, and its sizes in KiB by field. Nothing
    more once the process has gone."""
    try:
        with open(f"/proc/{pid}/smaps") as f:
            header, sizes = None, {}
            for line in f:
                first = line.split(None, 1)[0]
                if "-" in first and not first.endswith(":"):
                    if header is not None:
                        yield header, sizes
                    header, sizes = line.split(None, 5), {}
                elif header is not None and first.endswith(":"):
                    value = line.split()
                    if len(value) > 1 and value[1].isdigit():
                        sizes[first[:-1]] = int(value[1])
            if header is not None:
                yield header, sizes
    except OSError:
        return


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def mapping_kind(name):
    """Groups the mappings of smaps into a few kinds worth telling apart."""
    if not name:
        return "[anon]"
    if name.startswith("/memfd:") or name.startswith("/dev/shm") or "SYSV" in name:
        return "shared memory " + name.split(" ")[0]
    if name.startswith("/"):
        return "file " + os.path.basename(name.split(" ")[0])
    return name


DETAIL_FIELDS = ("Pss", "Rss", "Private_Dirty")


def memory_detail(root, top=12):
    """PSS, resident and private dirty KiB by process and by mapping kind,
    largest PSS first. Resident and private dirty memory do not move with
    other programs on the machine, so they compare runs where PSS cannot."""
    detail = []
    for pid in process_tree(root):
        kinds = {}
        for header, sizes in smaps_mappings(pid):
            kind = kinds.setdefault(mapping_kind(header[5].strip() if len(header) > 5 else ""),
                                    dict.fromkeys(DETAIL_FIELDS, 0))
            for field in DETAIL_FIELDS:
                kind[field] += sizes.get(field, 0)
        if not kinds:
            continue
        totals = {field: sum(k[field] for k in kinds.values()) for field in DETAIL_FIELDS}
        largest = sorted(kinds.items(), key=lambda kv: -kv[1]["Pss"])[:top]
        detail.append({"pid": pid, "comm": comm(pid), "totals": totals, "mappings": largest})
    return detail


def print_memory_detail(name, detail):
    print(f"    {name}: by process and mapping, KiB: PSS, resident, private dirty",
          file=sys.stderr)
    row = lambda k: f"{k['Pss']:8} {k['Rss']:8} {k['Private_Dirty']:8}"
    for proc in detail:
        print(f"      {row(proc['totals'])} {proc['comm']} [{proc['pid']}]", file=sys.stderr)
        for kind, kib in proc["mappings"]:
            print(f"        {row(kib)}   {kind}", file=sys.stderr)


def signal_all(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def wait_quietly(popen, seconds):
    try:
        popen.wait(timeout=seconds)
    except Exception:
        pass


def stop_tree(root, popen):
    pids = process_tree(root)
    signal_all(reversed(pids), signal.SIGTERM)
    wait_quietly(popen, 5)
    signal_all(process_tree(root) + pids, signal.SIGKILL)
    wait_quietly(popen, 5)
    # Let the engine's helper processes go before the next run starts.
    deadline = time.time() + 5
    while time.time() < deadline and any(os.path.exists(f"/proc/{p}") and not zombie(p)
                                         for p in pids):
        time.sleep(0.05)


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def command_for(name, args, url, home):
    if name in ("shell", "before"):
        return [args.shell if name == "shell" else args.before], {
            "VELMORIKA_POS_URL": url, "VELMORIKA_HEALTH_URL": url + "/health"}
    if name == "floor":
        return [args.floor, url + "/"], {}
    profile = os.path.join(home, "chromium-profile")
    return [args.chromium, f"--app={url}/", "--window-size=1280,800", "--no-sandbox",
            f"--user-data-dir={profile}", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-default-browser-check", "--password-store=basic"], {}


def one_run(name, args, url, reports):
    home = tempfile.mkdtemp(prefix=f"bench-{name}-")
    env = dict(os.environ)
    env.update({
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        # Anything that would leave the machine fails at once on a closed
        # loopback port; the POS page itself is on loopback.
        "http_proxy": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9",
        "no_proxy": "127.0.0.1,localhost,::1",
    })
    argv, extra = command_for(name, args, url, home)
    env.update(extra)
    reports.clear()
    watch = ColourWatch(args.watch)
    start_ms = time.time() * 1000.0
    popen = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        report = reports.wait(args.timeout)
        if report is None:
            return None
        startup = report["now"] - start_ms
        time.sleep(1.0)
        tree = process_tree(popen.pid)
        pss = sum(pss_kib(pid) for pid in tree) / 1024.0
        private = sum(private_dirty_kib(pid) for pid in tree) / 1024.0
        once = resident_once_kib(tree) / 1024.0
        if args.memory_detail:
            print_memory_detail(name, memory_detail(popen.pid))
        watch.finish()
        result = {"startup_ms": startup, "pss_mib": pss, "once_mib": once,
                  "private_mib": private}
        pixels = watch.figures(start_ms)
        for key in ("first_pixels_ms", "pos_pixels_ms"):
            if key in pixels:
                result[key] = pixels[key]
        flashes = pixels.get("flashes", [])
        if flashes:
            print(f"    {name}: other colours before the POS page: {' '.join(flashes)}",
                  file=sys.stderr)
        result["flash"] = 1 if flashes else 0
        print(f"    {name}: navigation starts at {report['origin'] - start_ms:.0f} ms",
              file=sys.stderr)
        return result
    finally:
        watch.finish()
        stop_tree(popen.pid, popen)
        shutil.rmtree(home, ignore_errors=True)


def summary(values):
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "n": len(values)}


# The goals: the shell against the engine's floor and against Chromium
# (None: the ratio is shown, with no goal).
GOALS = {"first_pixels_ms": {"floor": None, "chromium": 0.6, "before": None},
         "pos_pixels_ms": {"floor": None, "chromium": None, "before": None},
         "startup_ms": {"floor": 1.0, "chromium": 0.9, "before": None},
         "pss_mib": {"floor": 0.9, "chromium": 0.7, "before": None},
         "once_mib": {"floor": None, "chromium": None, "before": None},
         "private_mib": {"floor": None, "chromium": None, "before": None}}
ROWS = (("first_pixels_ms", "first pixels (ms)", "%.0f"),
        ("pos_pixels_ms", "POS page pixels (ms)", "%.0f"),
        ("startup_ms", "start-up to load event (ms)", "%.0f"),
        ("pss_mib", "PSS of process tree (MiB)", "%.0f"),
        ("once_mib", "resident memory of tree, each page once (MiB)", "%.0f"),
        ("private_mib", "private dirty memory of tree (MiB)", "%.0f"))


def cell(stats, unit_format):
    if not stats:
        return "n/a"
    return (unit_format % stats["median"]) + " (" + (unit_format % stats["min"]) + "-" + \
        (unit_format % stats["max"]) + ")"


def ratio_cell(shell, other, goal):
    if not shell or not other:
        return "n/a"
    ratio = shell["median"] / other["median"]
    # The spread of the ratio: the shell's best against the other's worst and back.
    low, high = shell["min"] / other["max"], shell["max"] / other["min"]
    if goal is None:
        return f"{ratio:.2f} ({low:.2f}-{high:.2f})"
    verdict = "met" if ratio <= goal else "MISSED"
    return f"{ratio:.2f} ({low:.2f}-{high:.2f}) <= {goal} {verdict}"


def print_table(out, runs):
    names = [n for n in ("shell", "floor", "chromium", "before") if n in out]
    print(f"start-up and memory, median (min-max) of {runs} interleaved runs each")
    print()
    header = ["measure"] + names + [f"shell / {n}" for n in names if n != "shell"]
    rows = []
    for key, label, fmt in ROWS:
        row = [label] + [cell(out[n][key], fmt) for n in names]
        row += [ratio_cell(out["shell"][key], out[n][key], GOALS[key][n])
                for n in names if n != "shell"]
        rows.append(row)
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    flashes = {n: out[n]["flashes"] for n in names if out[n]["flashes"]}
    if flashes:
        print("runs with another colour before the POS page: " +
              ", ".join(f"{n} {c}" for n, c in flashes.items()))
    failed = {n: out[n]["failures"] for n in names if out[n]["failures"]}
    if failed:
        print("runs without a load event: " + ", ".join(f"{n} {c}" for n, c in failed.items()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--chromium")
    parser.add_argument("--before", help="another build of the shell, to compare a change")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--json")
    parser.add_argument("--watch", help="bench/colour_watch, for the first-pixels figures")
    parser.add_argument("--memory-detail", action="store_true",
                        help="PSS by process and mapping, on standard error")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("startup_memory.py: needs a display (DISPLAY)")

    reports = Reports()
    server = serve(reports)
    url = f"http://127.0.0.1:{server.server_address[1]}"
    names = ["floor", "shell"] + (["chromium"] if args.chromium else []) + \
        (["before"] if args.before else [])
    samples = {n: {key: [] for key, _, _ in ROWS} for n in names}
    failures = {n: 0 for n in names}
    flashes = {n: 0 for n in names}

    # One untimed run of each first: the page cache then holds every binary
    # and library, as it would on a till that has run before.
    for name in names:
        one_run(name, args, url, reports)
    for round_no in range(args.runs):
        order = names[round_no % len(names):] + names[:round_no % len(names)]
        for name in order:
            result = one_run(name, args, url, reports)
            if result is None:
                failures[name] += 1
                print(f"  {name}: no load event within {args.timeout:.0f} s", file=sys.stderr)
                continue
            flashes[name] += result.pop("flash")
            for key, value in result.items():
                samples[name][key].append(value)
            print(f"  round {round_no + 1}: {name:8} start-up {result['startup_ms']:7.0f} ms"
                  f"  first pixels {result.get('first_pixels_ms', float('nan')):5.0f} ms"
                  f"  POS pixels {result.get('pos_pixels_ms', float('nan')):5.0f} ms"
                  f"  PSS {result['pss_mib']:6.1f} MiB"
                  f"  each page once {result['once_mib']:6.1f} MiB", file=sys.stderr)
    server.shutdown()

    out = {n: {k: summary(v) for k, v in samples[n].items()} for n in names}
    for n in names:
        out[n]["failures"] = failures[n]
        out[n]["flashes"] = flashes[n]
    if args.json:
        with open(args.json, "w") as f:
            f.write(json.dumps(out, indent=2))
    print_table(out, args.runs)


if __name__ == "__main__":
    main()
