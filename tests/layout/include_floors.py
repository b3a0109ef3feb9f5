#!/usr/bin/env python3
"""Checks that every include of the engine and the program runs down its
floors, never up: a file may include its own floor and those below it.

    platform -> sound -> res -> render -> gui -> pieces -> results -> shell -> game

The folders are the floors (engine/platform, engine/sound, engine/res,
engine/render, engine/gui, app/pieces, app/results, app/shell, app/game);
app/main.cpp stands on top of them all. Prints each include that runs up
and exits 1 when there is one."""
import os
import re
import sys

FLOORS = ['engine/platform', 'engine/sound', 'engine/res', 'engine/render', 'engine/gui',
          'app/pieces', 'app/results', 'app/shell', 'app/game']


def floor_of(path):
    for level, folder in enumerate(FLOORS):
        if path.startswith(folder + '/'):
            return level
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    upward = []
    for top in ('engine', 'app'):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                level = floor_of(path)
                if level is None:
                    continue
                with open(os.path.join(root, path), encoding='utf-8') as source:
                    for included in re.findall(r'#include "([^"]+)"', source.read()):
                        target = floor_of(included)
                        if target is not None and target > level:
                            upward.append(f'{path} includes {included}, a floor above its own')
    for line in upward:
        print(line)
    return 1 if upward else 0


if __name__ == '__main__':
    sys.exit(main())
