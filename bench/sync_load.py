#!/usr/bin/env python3
"""Load on the sync service, with slow clients at the same time, then an audit of the store.

Starts orbelle-server on loopback (one or more processes on one store), runs simulated devices
that upload progress and ask for it, holds slow clients open against both services (one byte
every few seconds), probes both services as a normal client would, then stops the servers and
checks the store against every acknowledged upload:

  lost          a device's kept progress is behind its newest acknowledged upload
  out of order  the kept gem balance is not the one of the upload whose progress is kept
  applied twice more uploads applied for a device than distinct uploads it sent

Daily results ride along: --daily N devices (default 200) each upload one daily game's
recording, at a random moment of the run, to /daily; the recordings are real games played
beforehand by the game itself (--game, default the orbelle beside the server's build). After
the run the script waits for the servers' verifiers to replay the queue, then reports how many
were accepted, how long the queue took to drain and so how many verifications a second one
server process sustained, and audits that every acknowledged daily result was replayed (none
dropped).

Loopback only, bounded in time, standard library only. PostgreSQL: --postgres starts a
throwaway cluster (initdb + pg_ctl on a unix socket in a temporary folder), or --database
takes a postgresql:// URI of an existing database.

  bench/sync_load.py --server build/release/tools/server/orbelle-server
  bench/sync_load.py --server ... --postgres --servers 2
"""

import argparse
import asyncio
import json
import multiprocessing
import os
import pwd
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.parse

LEVELS = 40
APP_ID = "27"


def form(fields):
    return urllib.parse.urlencode(fields).encode()


def upload_fields(phone, upload):
    k, gems, scores = upload
    return form([
        ("synctype", "updatedata"), ("appId", APP_ID), ("phoneType", "android"),
        ("phoneId", phone), ("gems", str(gems)), ("score", str(max(scores))),
        ("lStarString", "|".join("0" for _ in scores)),
        ("lScoreString", "|".join(str(s) for s in scores)),
        ("Ratio", "480x800"), ("PName", ""), ("Emails", "")])


def progress_fields(phone):
    return form([
        ("synctype", "updatedata"), ("appId", APP_ID), ("phoneType", "android"),
        ("phoneId", phone), ("Ratio", "480x800"), ("PName", ""), ("Emails", "")])


CONFIG_FORM = form([("synctype", "branddata"), ("appId", APP_ID), ("phoneType", "android"),
                    ("ver", "0")])


class IdleClosed(ConnectionError):
    pass


class Conn:
    """One keep-alive HTTP/1.1 connection from a chosen loopback address."""

    def __init__(self, port, source):
        self.port = port
        self.source = source
        self.reader = None
        self.writer = None

    async def close(self):
        if self.writer:
            self.writer.close()
            try:
                await self.writer.wait_closed()
            except Exception:
                pass
        self.reader = self.writer = None

    async def request(self, method, target, body=b"", timeout=10.0):
        """(status, body) or raises."""
        # A kept-alive connection the server closed while idle is opened again, once, as
        # HTTP clients do; a fresh connection that fails is an error.
        for attempt in (0, 1):
            reused = self.writer is not None
            if self.writer is None:
                self.reader, self.writer = await asyncio.wait_for(
                    asyncio.open_connection("127.0.0.1", self.port,
                                            local_addr=(self.source, 0)), timeout)
            head = f"{method} {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            if body:
                head += ("Content-Type: application/x-www-form-urlencoded\r\n"
                         f"Content-Length: {len(body)}\r\n")
            try:
                self.writer.write(head.encode() + b"\r\n" + body)
                return await asyncio.wait_for(self._response(), timeout)
            except (IdleClosed, ConnectionResetError, BrokenPipeError):
                await self.close()
                if not reused or attempt:
                    raise
            except BaseException:
                await self.close()
                raise

    async def _response(self):
        status_line = await self.reader.readline()
        if not status_line:
            raise IdleClosed("closed before any reply")
        status = int(status_line.split()[1])
        length = 0
        close = False
        while True:
            line = await self.reader.readline()
            if line in (b"\r\n", b"\n", b""):
                break
            name, _, value = line.decode("latin-1").partition(":")
            if name.lower() == "content-length":
                length = int(value.strip())
            elif name.lower() == "connection" and "close" in value.lower():
                close = True
        body = await self.reader.readexactly(length) if length else b""
        if close:
            await self.close()
        return status, body


def acknowledged(status, body):
    if status != 200:
        return False
    try:
        return json.loads(body).get("state") == "success"
    except ValueError:
        return False


async def run_device(d, ports, until, stats, record):
    """One device: uploads strictly growing progress, asks for it back, now and then sends
    two uploads at once (the game allows it) or one upload twice."""
    phone = f"load-{d}"
    source = f"127.0.1.{1 + d % 50}"
    conns = [Conn(p, source) for p in ports]
    spare = [Conn(p, source) for p in ports]
    rng = random.Random(d)
    scores = [0] * LEVELS
    k = 0
    sent = record["sent"].setdefault(phone, {})
    acked = record["acked"].setdefault(phone, [])

    def next_upload():
        nonlocal k
        k += 1
        level = rng.randrange(LEVELS)
        scores[level] += rng.randint(1, 500)
        up = (k, rng.randint(0, 60), list(scores))
        sent[k] = up
        return up

    async def timed(conn, method, target, body):
        start = time.monotonic()
        try:
            status, reply = await conn.request(method, target, body)
        except Exception as e:
            stats["errors"] += 1
            kind = type(e).__name__
            stats["kinds"][kind] = stats["kinds"].get(kind, 0) + 1
            return None, None
        stats["latency"].append(time.monotonic() - start)
        if status != 200:
            stats["errors"] += 1
            kind = f"status {status}"
            stats["kinds"][kind] = stats["kinds"].get(kind, 0) + 1
        return status, reply

    await asyncio.sleep(rng.random())
    while time.monotonic() < until:
        i = rng.randrange(len(conns))
        roll = rng.random()
        if roll < 0.55:
            up = next_upload()
            status, reply = await timed(conns[i], "POST", "/", upload_fields(phone, up))
            if status is not None and acknowledged(status, reply):
                acked.append(up[0])
            if roll < 0.05:
                # The same upload again, as a retransmission would be.
                status, reply = await timed(conns[i], "POST", "/", upload_fields(phone, up))
        elif roll < 0.65:
            a, b = next_upload(), next_upload()
            j = rng.randrange(len(conns))
            results = await asyncio.gather(
                timed(conns[i], "POST", "/", upload_fields(phone, b)),
                timed(spare[j], "POST", "/", upload_fields(phone, a)))
            for up, (status, reply) in zip((b, a), results):
                if status is not None and acknowledged(status, reply):
                    acked.append(up[0])
        else:
            await timed(conns[i], "POST", "/", progress_fields(phone))
        await asyncio.sleep(rng.uniform(0.05, 0.6))
    for c in conns + spare:
        await c.close()


def daily_fields(phone, day, score, recording):
    return form([
        ("synctype", "dailyupload"), ("appId", APP_ID), ("phoneType", "android"),
        ("phoneId", phone), ("PName", ""), ("date", day), ("score", str(score)),
        ("recording", recording)])


async def run_daily(d, ports, start, until, games, stats, record):
    """One device's daily game: its result and recording, once, at a random moment."""
    rng = random.Random(100000 + d)
    phone = f"daily-{d}"
    await asyncio.sleep(max(0.0, start + rng.uniform(0, 0.8) * (until - start) - time.monotonic()))
    day, score, recording = games[d % len(games)]
    conn = Conn(ports[rng.randrange(len(ports))], f"127.0.2.{1 + d % 50}")
    t0 = time.monotonic()
    try:
        status, reply = await conn.request("POST", "/daily",
                                           daily_fields(phone, day, score, recording), 20.0)
        stats["latency"].append(time.monotonic() - t0)
        ok = acknowledged(status, reply)
        if ok:
            record[phone] = score
        else:
            stats["errors"] += 1
            stats["kinds"][f"daily {status} {reply[:80]!r}"] = 1
    except Exception as e:
        stats["errors"] += 1
        kind = "daily " + type(e).__name__
        stats["kinds"][kind] = stats["kinds"].get(kind, 0) + 1
    await conn.close()


def daily_worker(count, ports, start, until, games, out):
    stats = {"latency": [], "errors": 0, "kinds": {}}
    record = {}

    async def main():
        await asyncio.gather(*(run_daily(d, ports, start, until, games, stats, record)
                               for d in range(count)))

    asyncio.run(main())
    out.put(("daily", stats, record))


def play_daily_games(game, work, n):
    """n daily games of today played by the game itself, offline: (day, score, recording)."""
    day = time.strftime("%Y-%m-%d", time.gmtime())
    games = []
    for seed in range(1, n + 1):
        data = os.path.join(work, f"player{seed}")
        subprocess.run([game, "--headless", "--autoplay", "daily", "--seed", str(seed),
                        "--data-dir", data, "--server-host", "http://127.0.0.1/",
                        "--sync-port", "9", "--content-host", "http://127.0.0.1:9/"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120)
        with open(os.path.join(data, "daily", day + ".rec")) as f:
            text = f.read()
        score = int(text.rstrip().rsplit(" ", 1)[1])
        games.append((day, score, text))
    return games


def read_daily(data_dirs):
    """Per state, the daily results of every server's store, and the verified times."""
    states, first, last, kept = {}, None, None, {}
    for d in data_dirs:
        path = os.path.join(d, "daily.sqlite3")
        if not os.path.exists(path):
            continue
        db = sqlite3.connect(path, timeout=10)
        for device, state, score, received, verified in db.execute(
                "SELECT device, state, score, received, verified FROM daily"):
            states[state] = states.get(state, 0) + 1
            kept[device] = (state, score)
            first = received if first is None else min(first, received)
            if verified is not None:
                last = verified if last is None else max(last, verified)
        db.close()
    return states, first, last, kept


def device_worker(first, count, ports, until, out):
    stats = {"latency": [], "errors": 0, "kinds": {}}
    record = {"sent": {}, "acked": {}}

    async def main():
        await asyncio.gather(*(run_device(d, ports, until, stats, record)
                               for d in range(first, first + count)))

    asyncio.run(main())
    out.put((stats, record))


async def slow_client(i, port, until, interval, counts):
    """Sends a request one byte every `interval` seconds; opens a new one when cut off."""
    source = f"127.0.2.{1 + i % 10}"
    text = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000\r\n"
            b"X-Slow: " + b"s" * 4000 + b"\r\n\r\n")
    await asyncio.sleep(random.random() * interval)
    while time.monotonic() < until:
        try:
            _, writer = await asyncio.open_connection("127.0.0.1", port,
                                                      local_addr=(source, 0))
            counts["opened"] += 1
            for pos in range(len(text)):
                if time.monotonic() >= until:
                    break
                writer.write(text[pos:pos + 1])
                await writer.drain()
                await asyncio.sleep(interval)
            writer.close()
        except Exception:
            counts["cut"] += 1
            await asyncio.sleep(0.5)


def slow_worker(n, ports, until, interval, out):
    counts = {"opened": 0, "cut": 0}

    async def main():
        await asyncio.gather(*(slow_client(i, ports[i % len(ports)], until, interval, counts)
                               for i in range(n)))

    asyncio.run(main())
    out.put(counts)


def probe_worker(sync_port, content_port, start_at, until, out):
    """A normal client: a configuration request, a progress request and the level list, ten
    times a second."""
    names = ("sync", "sync store", "content")
    worst = {n: 0.0 for n in names}
    late = {n: 0 for n in names}
    failed = {n: 0 for n in names}
    done = {n: 0 for n in names}

    async def main():
        while time.monotonic() < start_at:
            await asyncio.sleep(0.05)
        while time.monotonic() < until:
            for name, port, method, target, body in (
                    ("sync", sync_port, "POST", "/", CONFIG_FORM),
                    ("sync store", sync_port, "POST", "/", progress_fields("probe")),
                    ("content", content_port, "GET", "/GameConfig/Vantacrest/levels.txt", b"")):
                conn = Conn(port, "127.0.3.1")
                begin = time.monotonic()
                try:
                    status, _ = await conn.request(method, target, body, timeout=5.0)
                    ok = status == 200
                except Exception:
                    ok = False
                took = time.monotonic() - begin
                await conn.close()
                done[name] += 1
                worst[name] = max(worst[name], took)
                if took > 1.0:
                    late[name] += 1
                if not ok:
                    failed[name] += 1
            await asyncio.sleep(0.1)

    asyncio.run(main())
    out.put({"worst": worst, "late": late, "failed": failed, "done": done})


def listen_overflows():
    try:
        with open("/proc/net/netstat") as f:
            lines = f.read().splitlines()
        for names, values in zip(lines[::2], lines[1::2]):
            if names.startswith("TcpExt:"):
                table = dict(zip(names.split()[1:], values.split()[1:]))
                return int(table.get("ListenOverflows", 0))
    except OSError:
        pass
    return 0


class Cluster:
    """A throwaway PostgreSQL cluster on a unix socket (run as the postgres user for root)."""

    def __init__(self):
        bins = sorted(d for d in os.listdir("/usr/lib/postgresql")
                      if os.path.exists(f"/usr/lib/postgresql/{d}/bin/initdb"))
        if not bins:
            sys.exit("no PostgreSQL server binaries under /usr/lib/postgresql")
        self.bin = f"/usr/lib/postgresql/{bins[-1]}/bin"
        self.dir = tempfile.mkdtemp(prefix="orbload-pg-", dir="/tmp")
        self.prefix = []
        if os.geteuid() == 0:
            pw = pwd.getpwnam("postgres")
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
            self.prefix = ["runuser", "-u", "postgres", "--"]
        data = os.path.join(self.dir, "data")
        subprocess.run(self.prefix + [f"{self.bin}/initdb", "-D", data, "-A", "trust", "-U",
                                      "orbelle", "-E", "UTF8"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(self.prefix + [f"{self.bin}/pg_ctl", "-D", data, "-l",
                                      os.path.join(self.dir, "log"), "-w", "-o",
                                      f"-k {self.dir} -c listen_addresses= -p 5432 "
                                      "-c max_connections=200", "start"],
                       check=True, stdout=subprocess.DEVNULL)
        self.uri = f"postgresql:///postgres?host={self.dir}&port=5432&user=orbelle"

    def stop(self):
        subprocess.run(self.prefix + [f"{self.bin}/pg_ctl", "-D", os.path.join(self.dir, "data"),
                                      "-m", "fast", "-w", "stop"], stdout=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


def start_server(binary, data_dir, database, log_path, extra):
    args = [binary, "--bind", "127.0.0.1", "--sync-port", "0", "--content-port", "0",
            "--data", data_dir] + (["--database", database] if database else []) + extra
    log = open(log_path, "w")
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        with open(log_path) as f:
            text = f.read()
        sync = re.search(r"sync service on http://127\.0\.0\.1:(\d+)/", text)
        content = re.search(r"content server on http://127\.0\.0\.1:(\d+)/", text)
        if sync and content:
            return proc, int(sync.group(1)), int(content.group(1))
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    proc.kill()
    sys.exit(f"orbelle-server did not start:\n{open(log_path).read()}")


def read_store(database, data_dirs):
    rows = {}
    if database and database.startswith(("postgresql://", "postgres://")):
        out = subprocess.run(["psql", database, "-At", "-F", "\t", "-c",
                              "SELECT phone_id, uploads, high_score, gems, score_string "
                              f"FROM devices WHERE app_id = {APP_ID}"],
                             check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            phone, uploads, high, gems, scores = line.split("\t")
            rows[phone] = (int(uploads), int(high), int(gems), scores)
        return rows
    path = database[len("sqlite:"):] if database else os.path.join(data_dirs[0], "sync.sqlite3")
    db = sqlite3.connect(path)
    for phone, uploads, high, gems, scores in db.execute(
            "SELECT phone_id, uploads, high_score, gems, score_string FROM devices "
            "WHERE app_id = ?", (int(APP_ID),)):
        rows[phone] = (uploads, high, gems, scores)
    db.close()
    return rows


def audit(rows, sent, acked):
    lost = out_of_order = twice = 0
    examples = []
    for phone, ups in sent.items():
        row = rows.get(phone)
        newest = max(acked.get(phone, []), default=0)
        if row is None:
            if newest:
                lost += 1
                examples.append(f"{phone}: no row, {newest} acknowledged")
            continue
        uploads, _, gems, score_string = row
        kept = [int(x) for x in score_string.split("|")] if score_string else []
        # Progress grows with every upload of a device, so the kept scores name one upload.
        match = [k for k, (_, _, scores) in ups.items() if scores == kept]
        if newest and (not match or match[0] < newest):
            lost += 1
            examples.append(f"{phone}: kept upload {match[:1]}, newest acknowledged {newest}")
        elif match and ups[match[0]][1] != gems:
            out_of_order += 1
            examples.append(f"{phone}: balance {gems}, upload {match[0]} sent {ups[match[0]][1]}")
        if uploads > len(ups):
            twice += 1
            examples.append(f"{phone}: {uploads} applied of {len(ups)} distinct")
    return lost, out_of_order, twice, examples


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    i = min(len(sorted_values) - 1, int(round(p / 100.0 * (len(sorted_values) - 1))))
    return sorted_values[i]


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--server", required=True, help="the orbelle-server binary")
    ap.add_argument("--database", default="", help="--database of the server (default SQLite)")
    ap.add_argument("--postgres", action="store_true", help="start a throwaway PostgreSQL")
    ap.add_argument("--servers", type=int, default=1, help="server processes on the one store")
    ap.add_argument("--devices", type=int, default=1000)
    ap.add_argument("--slow", type=int, default=200, help="slow clients (both services)")
    ap.add_argument("--slow-interval", type=float, default=3.0, help="seconds between bytes")
    ap.add_argument("--duration", type=float, default=60.0)
    ap.add_argument("--workers", type=int, default=3, help="client processes for the devices")
    ap.add_argument("--daily", type=int, default=200, help="devices uploading a daily game")
    ap.add_argument("--daily-games", type=int, default=4,
                    help="daily games played beforehand (the recordings the devices send)")
    ap.add_argument("--game", default="", help="the orbelle that plays them (and verifies)")
    ap.add_argument("--drain", type=float, default=300.0,
                    help="seconds to wait after the run for the daily queue to empty")
    ap.add_argument("--server-arg", action="append", default=[],
                    help="extra argument for the server (repeatable)")
    args = ap.parse_args()
    if args.duration > 600:
        sys.exit("--duration is capped at 600 s")

    work = tempfile.mkdtemp(prefix="orbload-")
    games = []
    if args.daily > 0:
        game = args.game or os.path.normpath(
            os.path.join(os.path.dirname(os.path.abspath(args.server)), "../../src/orbelle"))
        t0 = time.monotonic()
        games = play_daily_games(game, work, args.daily_games)
        print(f"daily games: {len(games)} played by {game} in {time.monotonic() - t0:.1f} s, "
              f"scores {[g[1] for g in games]}, recordings "
              f"{[len(g[2]) // 1024 for g in games]} KiB", flush=True)
        args.server_arg = args.server_arg + ["--verifier", game]
    cluster = Cluster() if args.postgres else None
    database = cluster.uri if cluster else args.database
    if args.servers > 1 and not database:
        database = "sqlite:" + os.path.join(work, "shared.sqlite3")
    servers = []
    data_dirs = []
    try:
        for n in range(args.servers):
            data_dirs.append(os.path.join(work, f"data{n}"))
            servers.append(start_server(args.server, data_dirs[-1], database,
                                        os.path.join(work, f"server{n}.log"), args.server_arg))
        sync_ports = [s[1] for s in servers]
        content_ports = [s[2] for s in servers]
        overflows_before = listen_overflows()
        start = time.monotonic()
        until = start + args.duration
        out = multiprocessing.Queue()
        procs = []
        per = (args.devices + args.workers - 1) // args.workers
        for w in range(args.workers):
            first = w * per
            count = max(0, min(per, args.devices - first))
            if count:
                procs.append(multiprocessing.Process(
                    target=device_worker, args=(first, count, sync_ports, until, out)))
        if args.daily > 0:
            procs.append(multiprocessing.Process(
                target=daily_worker, args=(args.daily, sync_ports, start, until, games, out)))
        slow_ports = sync_ports + content_ports
        procs.append(multiprocessing.Process(
            target=slow_worker, args=(args.slow, slow_ports, until, args.slow_interval, out)))
        # Probe once the slow clients have had time to pile up.
        procs.append(multiprocessing.Process(
            target=probe_worker,
            args=(sync_ports[0], content_ports[0], start + min(5.0, args.duration / 4), until,
                  out)))
        for p in procs:
            p.start()
        results = [out.get(timeout=args.duration + 120) for _ in procs]
        for p in procs:
            p.join(timeout=30)
        elapsed = time.monotonic() - start
        overflows = listen_overflows() - overflows_before
        # The daily queue drains after the run; the servers keep replaying meanwhile.
        drain_start = time.monotonic()
        while args.daily > 0 and time.monotonic() - drain_start < args.drain:
            states = read_daily(data_dirs)[0]
            if not states.get("pending") and not states.get("verifying"):
                break
            time.sleep(0.5)
        drained = time.monotonic() - drain_start
    finally:
        for proc, _, _ in servers:
            proc.send_signal(signal.SIGTERM)
        for proc, _, _ in servers:
            try:
                proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                proc.kill()

    latency, errors, sent, acked, kinds = [], 0, {}, {}, {}
    slow = probe = None
    daily_stats, daily_acked = None, {}
    for r in results:
        if isinstance(r, tuple) and r[0] == "daily":
            daily_stats, daily_acked = r[1], r[2]
        elif isinstance(r, tuple):
            stats, record = r
            latency += stats["latency"]
            errors += stats["errors"]
            for kind, n in stats["kinds"].items():
                kinds[kind] = kinds.get(kind, 0) + n
            sent.update(record["sent"])
            acked.update(record["acked"])
        elif "opened" in r:
            slow = r
        else:
            probe = r
    rows = read_store(database, data_dirs)
    lost, out_of_order, twice, examples = audit(rows, sent, acked)
    if cluster:
        cluster.stop()
    latency.sort()
    kind = "PostgreSQL" if database.startswith("postgres") else "SQLite"
    print(f"store: {kind}, {args.servers} server process(es); {args.devices} devices, "
          f"{args.slow} slow clients (a byte every {args.slow_interval:g} s), "
          f"{elapsed:.0f} s")
    print(f"replies: {len(latency)} ({len(latency) / args.duration:.0f}/s), errors {errors} "
          f"{kinds or ''}, "
          f"p50 {percentile(latency, 50) * 1000:.1f} ms, p99 {percentile(latency, 99) * 1000:.1f} ms, "
          f"max {latency[-1] * 1000 if latency else float('nan'):.0f} ms")
    print(f"uploads: {sum(len(v) for v in sent.values())} distinct sent, "
          f"{sum(len(v) for v in acked.values())} acknowledged, "
          f"{sum(r[0] for r in rows.values())} applied")
    print(f"audit: {lost} lost, {out_of_order} out of order, {twice} applied twice")
    for e in examples[:10]:
        print("  " + e)
    if slow:
        print(f"slow clients: {slow['opened']} connections opened (each one cut at the server's "
              f"request deadline is opened again), {slow['cut']} ended by the server or refused")
    if probe:
        for name in ("sync", "sync store", "content"):
            print(f"normal client, {name}: {probe['done'][name]} requests, worst "
                  f"{probe['worst'][name] * 1000:.0f} ms, {probe['late'][name]} over 1 s, "
                  f"{probe['failed'][name]} failed")
    print(f"listen queue overflows (kernel, whole machine): {overflows}")
    daily_bad = False
    if daily_stats is not None:
        states, first, last, kept = read_daily(data_dirs)
        dl = sorted(daily_stats["latency"])
        done = states.get("accepted", 0) + states.get("refused", 0)
        dropped = [p for p in daily_acked if p not in kept or kept[p][0] in ("pending",
                                                                               "verifying")]
        wrong = [p for p in daily_acked if p in kept and kept[p][0] != "accepted"]
        span = (last - first) if first is not None and last is not None else 0
        print(f"daily uploads: {args.daily} sent over the run, {len(daily_acked)} acknowledged, "
              f"errors {daily_stats['errors']} {daily_stats['kinds'] or ''}, reply "
              f"p50 {percentile(dl, 50) * 1000:.1f} ms, p99 {percentile(dl, 99) * 1000:.1f} ms")
        print(f"daily verification: {states}; the queue drained {drained:.0f} s after the run; "
              f"{done} replays from the first upload to the last verdict in {span} s "
              f"({done / span if span else float('nan'):.1f}/s over {args.servers} server "
              f"process(es))")
        print(f"daily audit: {len(dropped)} acknowledged but not replayed, {len(wrong)} refused")
        daily_bad = bool(dropped or wrong)
    shutil.rmtree(work, ignore_errors=True)
    bad = (lost or out_of_order or twice or (probe and any(probe["late"].values())) or
           daily_bad)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
