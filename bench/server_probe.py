"""What the server probes in bench/ share: starting orbelle-server on loopback and reading it.

Standard library only. Not a bench of its own: see content_readers.py, connection_flood.py and
link_swap.py.
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time


class Server:
    """orbelle-server on free loopback ports with a data folder of its own."""

    def __init__(self, binary, content, extra=(), nofile=None, log=None):
        self.data = tempfile.mkdtemp(prefix="orbelle-probe-data-")
        self.log_path = log or os.path.join(self.data, "server.log")
        args = [binary, "--sync-port", "0", "--content-port", "0", "--data", self.data,
                "--content", content, *extra]

        def limits():
            if nofile:
                resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))

        self.log_file = open(self.log_path, "wb")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.log_file,
                                     preexec_fn=limits)
        self.sync_port = self.content_port = 0
        until = time.time() + 20
        while time.time() < until and self.proc.poll() is None:
            with open(self.log_path, "rb") as f:
                text = f.read().decode(errors="replace")
            m = re.search(r"sync service on http://[^:]+:(\d+)/ , content server on "
                          r"http://[^:]+:(\d+)/", text)
            if m:
                self.sync_port, self.content_port = int(m.group(1)), int(m.group(2))
                break
            time.sleep(0.05)
        if not self.sync_port:
            raise RuntimeError("server did not start:\n" + self.log_text())

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def rss_kib(self, key="VmRSS"):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return 0

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        tick = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / tick

    def open_files(self):
        try:
            return len(os.listdir(f"/proc/{self.proc.pid}/fd"))
        except OSError:
            return -1

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log_file.close()
        shutil.rmtree(self.data, ignore_errors=True)


def sample_content(repo):
    return os.path.join(repo, "tools/server/content")
