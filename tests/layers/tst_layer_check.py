#!/usr/bin/env python3
"""The layer check on small trees: each row is a tree of sources and what the check must say."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layer_check.py")

# A tree where every layer includes what it may, in each spelling the sources use.
CLEAN = {
    "model/State.h": "#pragma once\n#include <QString>\n",
    "model/StateFile.cpp": '#include "StateFile.h"\n#include "model/State.h"\n',
    "model/StateFile.h": "#pragma once\n",
    "engine/Session.h": '#pragma once\n#include "model/State.h"\n',
    "engine/Session.cpp": ('#include "Session.h"\n#include <model/State.h>\n#include <unistd.h>\n'
                           '#include "engine/day/Day.h"\n#include "engine/sync/Sync.h"\n'),
    "engine/Environment.h": "#pragma once\n",
    "engine/day/Day.h": '#pragma once\n#include "engine/persist/Saves.h"\n#include "engine/Environment.h"\n',
    "engine/day/Day.cpp": '#include "Day.h"\n#include "engine/history/History.h"\n',
    "engine/history/History.h": '#pragma once\n#include "engine/persist/Saves.h"\n',
    "engine/persist/Saves.h": '#pragma once\n#include "model/State.h"\n',
    "engine/sync/Sync.h": '#pragma once\n#include "engine/history/History.h"\n#include "engine/persist/Saves.h"\n',
    "popover/PopoverView.cpp": '#include "history/HistoryList.h"\n#include "engine/Session.h"\n#include "engine/day/Day.h"\n',
    "popover/history/HistoryList.h": '#include "popover/widgets/Palette.h"\n',
    "popover/widgets/Palette.h": "#pragma once\n",
    "l10n/Translations.h": "#pragma once\n",
    "shell/PondlyApp.cpp": ('#include "PondlyApp.h"\n#include "automation/Snapshot.h"\n'
                            '#include "shell/automation/AutomationHook.h"\n#include "popover/PopoverView.h"\n'
                            '#include "l10n/Translations.h"\n'),
    "shell/PondlyApp.h": "#pragma once\n",
    "shell/automation/Snapshot.h": '#pragma once\n#include "engine/Session.h"\n',
    "shell/automation/AutomationHook.cpp": ('#include "Snapshot.h"\n#include "AutomationProtocol.h"\n'
                                            '#include "shell/automation/Snapshot.h"\n#include "model/State.h"\n'),
    "shell/automation/AutomationProtocol.h": "#pragma once\n#include <QDBusMessage>\n",
    "ctl/main.cpp": ('#include "shell/automation/AutomationProtocol.h"\n#include "model/StateFile.h"\n'
                     '#include "l10n/Translations.h"\n// #include "shell/PondlyApp.h" in a comment\n'),
}

# (name, file written into the clean tree, its text, what the check must print or "" to pass)
CASES = [
    ("clean", None, None, ""),
    ("../ to a lower layer", "engine/Day.cpp", '#include "../model/State.h"\n', "leaves its folder with ../"),
    ("../ within its own folder", "popover/history/HistoryList.cpp", '#include "../PopoverView.h"\n',
     "leaves its folder with ../"),
    ("../ inside a layer path", "engine/Day.cpp", '#include "engine/../popover/PopoverView.h"\n',
     "leaves its folder with ../"),
    ("../ in angle brackets", "engine/Day.cpp", "#include <../model/State.h>\n", "leaves its folder with ../"),
    ("engine includes the panel", "engine/Day.cpp", '#include "popover/PopoverView.h"\n',
     "popover layer, but engine may include only"),
    ("engine includes the panel, in angle brackets", "engine/Day.cpp", "#  include <popover/PopoverView.h>\n",
     "popover layer, but engine may include only"),
    ("model includes the engine", "model/Bank.cpp", '#include "engine/Session.h"\n',
     "engine layer, but model may include only"),
    ("model includes the engine over a continued line", "model/Bank.cpp", '#include \\\n  "engine/Session.h"\n',
     "engine layer, but model may include only"),
    ("the panel includes the catalogues", "popover/Notice.cpp", '#include "l10n/Translations.h"\n',
     "l10n layer, but popover may include only"),
    ("automation includes the rest of the shell", "shell/automation/Hook.cpp", '#include "shell/PondlyApp.h"\n',
     "shell layer, but automation may include only"),
    ("automation includes the panel", "shell/automation/Hook.cpp", '#include "popover/PopoverView.h"\n',
     "popover layer, but automation may include only"),
    ("pondlyctl includes automation beyond its protocol", "ctl/Reader.cpp",
     '#include "shell/automation/Snapshot.h"\n', "automation layer, but ctl may include only"),
    ("pondlyctl includes the engine", "ctl/Reader.cpp", '#include "engine/Session.h"\n',
     "engine layer, but ctl may include only"),
    ("the protocol includes the hook", "shell/automation/AutomationProtocol.cpp", '#include "Snapshot.h"\n',
     "automation layer, but protocol may include only"),
    ("the saves include the day", "engine/persist/Saves.cpp", '#include "engine/day/Day.h"\n',
     "engine part day, but persist may include only"),
    ("the sync folder includes the day", "engine/sync/Sync.cpp", '#include "engine/day/Day.h"\n',
     "engine part day, but sync may include only"),
    ("a part includes the session", "engine/history/History.cpp", '#include "engine/Session.h"\n',
     "engine part session, but history may include only"),
    ("a part's own header through its folder", "engine/day/Day2.cpp", '#include "Day.h"\n', ""),
    ("a folder of the engine in no part", "engine/misc/Helper.cpp", "int helper();\n", "in no part of the engine"),
    ("an include through a macro", "engine/Day.cpp", "#include PONDLY_HEADER\n", "not a \"path\" or <path>"),
    ("a folder in no layer", "tools/Probe.cpp", "int main() {}\n", "in no layer"),
]


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for name, path, text, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as src:
                tree = dict(CLEAN)
                if path:
                    tree[path] = text
                for file, content in tree.items():
                    os.makedirs(os.path.join(src, os.path.dirname(file)), exist_ok=True)
                    with open(os.path.join(src, file), "w", encoding="utf-8") as f:
                        f.write(content)
                run = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
                if expected:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    self.assertIn(f"{path}:", run.stdout)
                    self.assertIn(expected, run.stdout)
                    # The fault alone is reported, not the clean tree around it.
                    self.assertEqual(len(run.stdout.splitlines()), 1, run.stdout)
                else:
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    self.assertEqual(run.stdout, "")


if __name__ == "__main__":
    unittest.main()
