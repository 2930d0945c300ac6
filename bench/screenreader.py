#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader's ears, for the benchmarks: listens on the accessibility bus to the events a
# reader listens to and, for each, asks what a reader asks first (the object's name and role, a
# value where it changed). Without a listener Qt's bridge sends no events at all, so a bridge
# that is merely on measures only half of a screen-reader user's desktop.
# Prints "ready" once it listens; runs until it is killed.
import collections
import signal
import sys

import pyatspi

EVENTS = [
    "focus:",
    "window:",
    "object:property-change",
    "object:value-changed",
    "object:state-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:children-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
]

heard = collections.Counter()


def hear(event):
    heard[event.type] += 1
    try:
        source = event.source
        source.name
        source.getRole()
        if event.type.startswith("object:value-changed") or "accessible-value" in event.type:
            source.queryValue().currentValue
    except Exception:
        pass  # gone meanwhile, as objects do


def stop(*_):
    # What it heard, for whoever wonders where the bridge's time went.
    for kind, n in heard.most_common():
        sys.stderr.write("heard %6d %s\n" % (n, kind))
    sys.exit(0)


signal.signal(signal.SIGTERM, stop)
for e in EVENTS:
    pyatspi.Registry.registerEventListener(hear, e)
print("ready", flush=True)
pyatspi.Registry.start()
