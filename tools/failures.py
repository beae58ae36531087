"""What every end-to-end module shares: a failed check and the log."""
import time

# The exit status of a test that cannot run here; CTest reports it as skipped.
SKIPPED = 77


class Failure(Exception):
    """A check that did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)
