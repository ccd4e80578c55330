#!/usr/bin/env python3
"""Writes a trajectory description of mixed traffic for the RealTraffic
stand-in: overflights across the range, arrivals that land at the airport
under the user aircraft and taxi in, departures that taxi out and climb away.

    make_traffic.py --minutes M --aircraft N [--lat LAT --lon LON] [--range NM] [--seed S]
                    [--inside-at-start K] > soak.traj

Flights start spread over the run so that about N are within the range at any
time after the first minutes (airborne and within the range: what the program
mirrors). With --inside-at-start K the first K flights are overflights
that are already within the range when the run begins. Airlines and types are those of the stand-in
liveries (tools/sim-liveries), so the program finds a livery for each.
"""
import argparse
import math
import random

NM_PER_DEGREE_LAT = 60.0
# The range the program mirrors: with its automatic range on (the default) and
# the stand-in's user aircraft standing on the ground it is 10 nm; reports
# from farther away are dropped on arrival.
DEFAULT_RANGE_NM = 10.0
# Flights begin and end this far outside the range.
OUTSIDE_NM = 8.0
# Where a flight within the range at the start begins, as a share of the range.
INSIDE_ENTRY_SHARE = 0.6
# The share of each kind of flight.
SHARE_ARRIVALS = 0.15
SHARE_DEPARTURES = 0.15

FLEET = [  # airline, type, registration
    ("DLH", "A320", "D-AIZA"), ("BAW", "A320", "G-EUUA"), ("EZY", "A320", "G-EZTA"),
    ("AAL", "B738", "N901NN"), ("KLM", "B738", "PH-BXA"), ("RYR", "B738", "EI-DCL"),
    ("BAW", "B744", "G-CIVA"), ("CLX", "B744", "LX-VCV"), ("AFR", "B77W", "F-GSQA"),
    ("UAE", "B77W", "A6-EGA"),
]


def offset(lat, lon, bearing_deg, distance_nm):
    b = math.radians(bearing_deg)
    dlat = distance_nm * math.cos(b) / NM_PER_DEGREE_LAT
    dlon = distance_nm * math.sin(b) / (NM_PER_DEGREE_LAT * math.cos(math.radians(lat)))
    return lat + dlat, lon + dlon


def overflight(rnd, lat, lon, elevation, outer, entry_nm=None):
    entry = rnd.uniform(0, 360)
    exit_ = entry + 180 + rnd.uniform(-60, 60)
    altitude = rnd.choice(range(10000, 39001, 1000))
    speed = rnd.uniform(280, 480)
    a = offset(lat, lon, entry, outer if entry_nm is None else entry_nm)
    b = offset(lat, lon, exit_, outer)
    return [(a, altitude, speed, "air"), (b, altitude, speed, "air")]


def arrival(rnd, lat, lon, elevation, outer):
    runway = rnd.choice((100, 280))
    start = offset(lat, lon, runway + 180 + rnd.uniform(-40, 40), outer)
    final = offset(lat, lon, runway + 180, 8)
    threshold = offset(lat, lon, runway + 180, 1)
    touchdown = offset(lat, lon, runway, 0.2)
    exit_ = offset(lat, lon, runway, 0.9)
    stand = offset(lat, lon, rnd.uniform(0, 360), 0.6)
    return [(start, 10000, 280, "air"), (final, 3000, 170, "air"), (threshold, elevation + 350, 140, "air"),
            (touchdown, elevation, 130, "ground"), (exit_, elevation, 25, "ground"),
            (stand, elevation, 12, "ground"), (stand, elevation, 0, "ground", 60)]


def departure(rnd, lat, lon, elevation, outer):
    runway = rnd.choice((100, 280))
    stand = offset(lat, lon, rnd.uniform(0, 360), 0.6)
    hold = offset(lat, lon, runway + 180, 0.8)
    lift = offset(lat, lon, runway, 0.5)
    climb = offset(lat, lon, runway, 8)
    out = offset(lat, lon, runway + rnd.uniform(-50, 50), outer)
    return [(stand, elevation, 0, "ground", 30), (hold, elevation, 15, "ground"), (hold, elevation, 40, "ground"),
            (lift, elevation + 100, 160, "air"), (climb, elevation + 4000, 220, "air"), (out, 15000, 300, "air")]


def in_range_s(points, lat, lon, range_nm):
    """Seconds a flight is mirrored: airborne within range_nm of (lat, lon),
    at its mean segment speeds, sampled every nautical mile. Reports on the
    ground count only near a park airport, which the program does not have
    yet."""
    total = 0.0
    for (p, _, s1, w1, *_), (q, _, s2, w2, *_) in zip(points, points[1:]):
        if w1 == "ground" and w2 == "ground":
            continue
        scale = NM_PER_DEGREE_LAT * math.cos(math.radians(p[0]))
        d = math.hypot((q[0] - p[0]) * NM_PER_DEGREE_LAT, (q[1] - p[1]) * scale)
        steps = max(1, math.ceil(d))
        inside = 0
        for i in range(steps):
            f = (i + 0.5) / steps
            x = (p[0] + (q[0] - p[0]) * f - lat) * NM_PER_DEGREE_LAT
            y = (p[1] + (q[1] - p[1]) * f - lon) * scale
            inside += math.hypot(x, y) <= range_nm
        total += d * inside / steps / max((s1 + s2) / 2, 5) * 3600
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, required=True)
    parser.add_argument("--aircraft", type=int, required=True, help="aircraft in range at once")
    parser.add_argument("--lat", type=float, default=47.4582)  # the stand-in's user aircraft
    parser.add_argument("--lon", type=float, default=8.5555)
    parser.add_argument("--elevation", type=float, default=1416)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--range", type=float, default=DEFAULT_RANGE_NM, help="the program's range, nm")
    parser.add_argument("--inside-at-start", type=int, default=0, metavar="K",
                        help="flights already within the range at the start")
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    run_s = args.minutes * 60

    outer = args.range + OUTSIDE_NM

    # Flights of each kind, started uniformly over the run; the mean time a
    # flight spends within the range gives how many must start.
    kinds = [overflight] * 7 + [arrival] * 1 + [departure] * 1
    mean_s = sum(in_range_s(kinds[i % len(kinds)](random.Random(i), args.lat, args.lon, args.elevation, outer),
                            args.lat, args.lon, args.range)
                 for i in range(90)) / 90
    flights = max(1, round(args.aircraft * run_s / mean_s))
    print(f"# {flights + args.inside_at_start} flights over {args.minutes:g} minutes, about {args.aircraft} at once"
          f" (seed {args.seed})")
    print("qnh 1013")
    for n in range(flights + args.inside_at_start):
        r = rnd.random()
        kind = arrival if r < SHARE_ARRIVALS else departure if r < SHARE_ARRIVALS + SHARE_DEPARTURES else overflight
        airline, actype, registration = rnd.choice(FLEET)
        start = rnd.uniform(0, max(1.0, run_s - 60))
        points = None
        if n < args.inside_at_start:
            kind, start = overflight, 0
            points = overflight(rnd, args.lat, args.lon, args.elevation, outer,
                                entry_nm=args.range * INSIDE_ENTRY_SHARE)
        callsign = f"{airline}{n % 9000 + 100}"
        origin, destination = ("EGLL", "LSZH") if kind is arrival else ("LSZH", "KJFK") if kind is departure \
            else ("EDDF", "LEMD")
        print(f"flight {0x400000 + n} {callsign} {actype} {registration[:-1]}{chr(65 + n % 26)} "
              f"{origin} {destination} start={start:.0f}")
        for point in points or kind(rnd, args.lat, args.lon, args.elevation, outer):
            (lat, lon), altitude, speed, where, *hold = point
            line = f"at {lat:.5f} {lon:.5f} {altitude:.0f} {speed:.0f} {where}"
            if hold:
                line += f" hold={hold[0]}"
            print(line)


if __name__ == "__main__":
    main()
