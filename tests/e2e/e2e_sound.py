#!/usr/bin/env python3
"""The game's sound in a real run: SDL's disk audio driver writes what the speaker plays to a file
(signed 16-bit mono samples at 48000 Hz, in real time), and the samples are analysed. A round in
which both worms die in the same tick must sound the death effect once, then, at the round end,
the round-end tune; with /A the same round is silent.

    e2e_sound.py --build BUILD
"""
import array
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The helpers shared with the tools: the headless twin, pictures, files and the programs' facts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

from failures import Failure, check, log
from files import scores_file, table_file
from programs import Run
from rounds import steer_both_off_the_edge, wait_round_start

RATE = 48000
SIXTY_FOURTH = 60 / 255 / 16  # tempo 255: a 64th note lasts 14.7 ms
SEMITONES = {"c": 0, "c#": 1, "d": 2, "d#": 3, "e": 4, "f": 5, "f#": 6, "g": 7, "g#": 8, "a": 9,
             "a#": 10, "b": 11}

# The notes, a 64th each, as name and octave; a number is a rest of that many 64ths.
DEATH = ["c1 d1 c#1 g#0 g0 d0 c#0", 4, "c0", 1, "c#0"]
TUNE = ["d3 b2 g2 e2 b2 g2 e2 c2 g2 e2 c2 a1 e2 c2 a1 f#1 c2 a1 f#1 d1 a1 f#1 d1 b0 f#1 d1 b0 g0 d1"]

# A table that totals of 0 do not enter: no name is asked for.
HIGH_TABLE = [(3, 50, "Mato Matikainen"), (3, 40, "Liisa Lierola"), (3, 30, "Kastemato"),
              (3, 20, "Onni Onkimato"), (3, 10, "ei kukaan")]


def pitch(note):
    """Equal temperament, a = 440 Hz in octave 3, octave 3 beginning at middle C."""
    name, octave = note[:-1], int(note[-1])
    return 440.0 * 2 ** (octave - 3 + (SEMITONES[name] - 9) / 12)


def expected_bursts(parts):
    """The stretches of sound: ([note frequencies], rest after it in 64ths)."""
    bursts = []
    for part in parts:
        if isinstance(part, int):
            bursts[-1] = (bursts[-1][0], part)
        else:
            bursts.append(([pitch(n) for n in part.split()], 0))
    return bursts


def read_samples(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[:len(data) // 2 * 2])
    return samples


def find_bursts(samples, gap=10):
    """Stretches of non-zero samples (the speaker is exactly 0 while silent); a few zero samples
    where the wave passes through 0 do not split a stretch."""
    found, start, last = [], None, None
    for i, v in enumerate(samples):
        if v:
            if start is None:
                start = i
            elif i - last > gap:
                found.append((start, last))
                start = i
            last = i
    if start is not None:
        found.append((start, last))
    return found


def sound_span(samples, start, end):
    """Where the sound is at half its level, at both ends: the length between these points is
    the sound's length, whatever the fade at its start and end."""
    half = max(abs(samples[i]) for i in range(start, end + 1)) / 2
    first = next(i for i in range(start, end + 1) if abs(samples[i]) >= half)
    last = next(i for i in range(end, start - 1, -1) if abs(samples[i]) >= half)
    return first, last


def zero_crossings(samples, start, end):
    """Times (in samples, interpolated) where the square wave changes sign."""
    found, previous = [], None
    for i in range(start, end + 1):
        v = samples[i]
        if not v:
            continue
        if previous is not None and (v > 0) != (samples[previous] > 0):
            p = samples[previous]
            found.append(previous + p / (p - v) * (i - previous))
        previous = i
    return found


def solve(matrix, right):
    """Gaussian elimination with pivoting."""
    n = len(matrix)
    m = [row[:] + [right[i]] for i, row in enumerate(matrix)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        if abs(m[c][c]) < 1e-12:
            raise Failure("the crossings do not determine the notes' pitches")
        for r in range(n):
            if r != c and m[r][c]:
                f = m[r][c] / m[c][c]
                for k in range(c, n + 1):
                    m[r][k] -= f * m[c][k]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit_pitches(crossings, start, count, length):
    """The pitch of each of `count` notes of `length` seconds from sample `start`: between two
    sign changes a square wave runs half a period, so the time each note contributes between
    crossings, times its frequency, adds up to half a cycle. This holds across note changes,
    since the voice keeps its phase; least squares over all crossings gives the frequencies
    (and the phase at the start). Returns the frequencies and the largest misfit in cycles."""
    bounds = [start + round(i * length * RATE) for i in range(count)] + [float("inf")]
    rows = [[1.0] + [max(0.0, min(t, bounds[i + 1]) - bounds[i]) / RATE for i in range(count)]
            for t in crossings]
    cycles = [k / 2 for k in range(len(crossings))]
    n = count + 1
    normal = [[sum(r[i] * r[j] for r in rows) for j in range(n)] for i in range(n)]
    right = [sum(r[i] * y for r, y in zip(rows, cycles)) for i in range(n)]
    solution = solve(normal, right)
    misfit = max(abs(sum(a * b for a, b in zip(r, solution)) - y) for r, y in zip(rows, cycles))
    return solution[1:], misfit


def analyse(samples, expected, what):
    """Checks the bursts of sound against the expected notes and rests; returns a description."""
    bursts = find_bursts(samples)
    check(len(bursts) == len(expected),
          f"{what}: {len(bursts)} stretches of sound, not {len(expected)}: "
          + ", ".join(f"{(e - s) / RATE * 1000:.1f} ms at {s / RATE:.3f} s" for s, e in bursts))
    report = []
    previous_end = None
    for n, ((start, end), (notes, rest)) in enumerate(zip(bursts, expected)):
        first, last = sound_span(samples, start, end)
        length = (last - first) / RATE
        want = len(notes) * SIXTY_FOURTH
        check(abs(length - want) < 0.002, f"{what}, sound {n + 1}: {length * 1000:.1f} ms, not "
              f"{want * 1000:.1f} ms ({len(notes)} notes of a 64th)")
        if previous_end is not None and expected[n - 1][1]:
            gap = (first - previous_end) / RATE
            want_gap = expected[n - 1][1] * SIXTY_FOURTH
            check(abs(gap - want_gap) < 0.002,
                  f"{what}: a rest of {gap * 1000:.1f} ms before sound {n + 1}, not {want_gap * 1000:.1f} ms")
        previous_end = last
        crossings = zero_crossings(samples, start, end)
        if len(notes) == 1:
            # A lone 64th of the lowest octave is about half a period: its length is checked, and
            # that it has no more sign changes than its pitch allows.
            most = int(2 * notes[0] * (want + 0.003)) + 1
            check(len(crossings) <= most, f"{what}, sound {n + 1}: {len(crossings)} sign changes, a "
                  f"note of {notes[0]:.1f} Hz has at most {most}")
            report.append(f"{length * 1000:.1f} ms, 1 note, {len(crossings)} sign change(s) (a {notes[0]:.1f} Hz "
                          "note is too short here to measure its pitch)")
            continue
        found, misfit = fit_pitches(crossings, start, len(notes), SIXTY_FOURTH)
        check(misfit < 0.05, f"{what}, sound {n + 1}: the notes do not fit 64ths "
              f"(misfit {misfit:.3f} cycles)")
        for i, (f, want_f) in enumerate(zip(found, notes)):
            check(abs(f / want_f - 1) < 0.03, f"{what}, sound {n + 1}, note {i + 1}: {f:.1f} Hz, not "
                  f"{want_f:.1f} Hz")
        report.append(f"{length * 1000:.1f} ms, {len(notes)} notes: "
                      + " ".join(f"{f:.1f}" for f in found) + " Hz")
    return report


def disk_audio(audio):
    return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio}


def both_die(run, folder, args, env):
    """The round of both worms dying at once, up to the round end; returns the program."""
    game = run.start("vorpelix", args, folder, env=env)
    game.wait_window()
    game.wait_expected("complete title picture")
    game.keys("space")
    _, item = wait_round_start(game)
    steer_both_off_the_edge(game, item)
    game.wait_expected("round end of both dead worms", timeout=60)
    return game


def death_effect_and_round_end_tune(run):
    folder = run.game_folder(levels=["avoin.vrx"], files={"vorpelix.scr": scores_file(0, 0),
                                                          "vorpelix.top": table_file(HIGH_TABLE)})
    audio = os.path.join(run.root, "sound.raw")
    game = both_die(run, folder, [], disk_audio(audio))
    expected = expected_bursts(DEATH) + expected_bursts(TUNE)

    # The device writes in real time: wait until the tune has been followed by 0.2 s of silence.
    deadline = time.monotonic() + 30
    while True:
        samples = read_samples(audio) if os.path.exists(audio) else array.array("h")
        bursts = find_bursts(samples)
        if len(bursts) >= len(expected) and len(samples) - bursts[-1][1] > 0.2 * RATE:
            break
        check(time.monotonic() < deadline, f"the sound file holds {len(samples) / RATE:.2f} s, "
              f"{len(bursts)} stretches of sound")
        time.sleep(0.2)
    game.keys("Escape")
    check(game.wait_exit() == 0, "exit status after ESC")
    samples = read_samples(audio)
    log(f"{len(samples) / RATE:.2f} s of sound written")
    for line in analyse(samples, expected, "death effect and round-end tune"):
        log(line)
    bursts = find_bursts(samples)
    log(f"the tune starts {(bursts[3][0] - bursts[0][0]) / RATE:.2f} s after the death effect")


def silent_with_a(run):
    folder = run.game_folder(levels=["avoin.vrx"], files={"vorpelix.scr": scores_file(0, 0),
                                                          "vorpelix.top": table_file(HIGH_TABLE)})
    audio = os.path.join(run.root, "silent.raw")
    game = both_die(run, folder, ["/A"], disk_audio(audio))
    # Nothing to wait for in silence: the tune would have begun before the round end was drawn,
    # and lasts 0.43 s.
    time.sleep(1.0)
    game.keys("Escape")
    check(game.wait_exit() == 0, "exit status after ESC")
    if not os.path.exists(audio):
        log("no sound device opened at all")
        return
    samples = read_samples(audio)
    loud = [i for i, v in enumerate(samples) if v]
    if loud:
        raise Failure(f"sound with /A: {len(loud)} non-zero samples, the first at {loud[0] / RATE:.3f} s")
    log(f"{len(samples) / RATE:.2f} s of silence written")


def no_device_is_silent_and_quiet(run):
    """ALSA with a sound card that is not there: the round and its sounds go on in silence, and
    the audio library's complaints stay off the terminal."""
    folder = run.game_folder(levels=["avoin.vrx"], files={"vorpelix.scr": scores_file(0, 0),
                                                          "vorpelix.top": table_file(HIGH_TABLE)})
    env = {"SDL_AUDIODRIVER": "alsa", "ALSA_CARD": "vorpelix-no-such-card"}
    game = both_die(run, folder, [], env)
    game.keys("Escape")
    check(game.wait_exit() == 0, "exit status after ESC")
    printed = game.stderr().strip()
    check(printed == "", f"the game printed without a sound device: {printed[:400]}")


if __name__ == "__main__":
    Run("sound", __doc__).main([death_effect_and_round_end_tune, silent_with_a,
                                no_device_is_silent_and_quiet])
