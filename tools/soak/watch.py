#!/usr/bin/env python3
"""Runs the program for a soak run and watches it (tools/soak/run starts it
through tools/run and tools/with-simulator).

    watch.py --minutes M --journal FILE --csv FILE -- COMMAND...

Starts COMMAND (the program under Wine), samples the program's resident set
(its working set, as the host sees the Wine process) every SAMPLE_SECONDS
into the CSV, and after M minutes closes the program as the user would (a
close message to its window, through Wine's taskkill without /f). Then it
reads the simulator stand-in's journal: every object the program created must
be gone, removed by the program or, as the simulator does, with the program's
closed link. Exit status 0 only when the working set after WARM_MINUTES
stayed within FLAT_SHARE of its value at WARM_MINUTES and no object is left.
"""
import argparse
import json
import os
import subprocess
import sys
import time

SAMPLE_SECONDS = 30
WARM_MINUTES = 10
FLAT_SHARE = 0.10
EXIT_TIMEOUT_SECONDS = 120
# How long the stand-in may take to see the closed link, and how often its
# journal is read meanwhile.
CLOSE_SEEN_SECONDS = 30
JOURNAL_POLL_SECONDS = 0.5
PROGRAM = "Corvane_P3D.exe"
# The program's log, in the folder it runs in (the watcher's too).
PROGRAM_LOG = "Log.txt"


def program_pids():
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if argv0.replace("\\", "/").split("/")[-1] == PROGRAM:
            pids.append(int(entry))
    return pids


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def journal_entries(journal):
    with open(journal, encoding="utf-8", errors="replace") as f:
        for line in f:
            try:
                yield json.loads(line)
            except ValueError:
                continue


def object_counts(journal):
    """What the stand-in's journal says of the objects clients created: the
    objects still there, the count created, the count the program removed
    itself and the count the simulator removed when their client closed, and
    the sessions still open."""
    alive, open_sessions = set(), set()
    created = by_program = with_client = 0
    for entry in journal_entries(journal):
        key = (entry.get("session"), entry.get("objectId"))
        event = entry.get("event")
        if event == "connected":
            open_sessions.add(entry.get("session"))
        elif event == "closed":
            open_sessions.discard(entry.get("session"))
        elif event == "created":
            alive.add(key)
            created += 1
        elif event == "removed" and key in alive:
            alive.discard(key)
            if entry.get("reason") == "client closed":
                with_client += 1
            else:
                by_program += 1
    return alive, created, by_program, with_client, open_sessions


def unanswered_creations(log):
    """The creations the program gave up waiting for, from its log; a sign that
    the simulator stand-in fell behind the program. None without a log."""
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return sum("never answered by the simulator" in line for line in f)
    except OSError:
        return None


def counts_after_close(journal):
    """The object counts once the stand-in has seen the program's link close
    (it removes a closed client's objects then), or after CLOSE_SEEN_SECONDS."""
    deadline = time.monotonic() + CLOSE_SEEN_SECONDS
    while True:
        counts = object_counts(journal)
        if not counts[4] or time.monotonic() >= deadline:
            return counts
        time.sleep(JOURNAL_POLL_SECONDS)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--csv", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    program = subprocess.Popen(command)
    start = time.monotonic()
    samples = []  # (minutes, KiB)
    with open(args.csv, "w") as csv:
        csv.write("minutes,resident_kib\n")
        while time.monotonic() - start < args.minutes * 60:
            # Sampling waits for the program's end, so an early end stops it at once.
            try:
                program.wait(timeout=SAMPLE_SECONDS)
                break
            except subprocess.TimeoutExpired:
                pass
            pids = program_pids()
            kib = resident_kib(pids[0]) if pids else None
            if kib is None:
                continue
            minutes = (time.monotonic() - start) / 60
            samples.append((minutes, kib))
            csv.write(f"{minutes:.2f},{kib}\n")
            csv.flush()

    ended_early = program.poll() is not None
    subprocess.run(["wine", "taskkill", "/im", PROGRAM], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        program.wait(timeout=EXIT_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        print(f"soak: the program did not end within {EXIT_TIMEOUT_SECONDS} s of the close", file=sys.stderr)
        program.kill()
        return 1

    warm = [kib for minutes, kib in samples if minutes >= WARM_MINUTES]
    ok = not ended_early
    if warm:
        base, low, high, last = warm[0], min(warm), max(warm), warm[-1]
        flat = high <= base * (1 + FLAT_SHARE) and low >= base * (1 - FLAT_SHARE)
        print(f"soak: working set at {WARM_MINUTES} min {base / 1024:.1f} MiB, after it "
              f"{low / 1024:.1f}-{high / 1024:.1f} MiB, at the end {last / 1024:.1f} MiB: "
              f"{'flat' if flat else 'NOT flat'} within {FLAT_SHARE:.0%}")
        ok = ok and flat
    else:
        print(f"soak: no sample after {WARM_MINUTES} minutes")
    left, created, by_program, with_client, open_sessions = counts_after_close(args.journal)
    print(f"soak: {created} objects created; {by_program} removed by the program, {with_client} removed "
          f"by the simulator with the closed link; {len(left)} left in the simulator stand-in after the close"
          + (f": {sorted(left)[:10]}" if left else ""))
    unanswered = unanswered_creations(PROGRAM_LOG)
    if unanswered is not None:
        print(f"soak: {unanswered} creations never answered by the simulator (the program's log)")
    if open_sessions:
        print(f"soak: the stand-in still holds an open link of sessions {sorted(open_sessions)}", file=sys.stderr)
    if ended_early:
        print("soak: the program ended before the close", file=sys.stderr)
    return 0 if ok and not left else 1


if __name__ == "__main__":
    sys.exit(main())
