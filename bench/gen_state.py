#!/usr/bin/env python3
"""Writes a state file with a history of N answers, as a long-time user would have it.

Questions are about 120 characters and come from a bank of 10 subjects x 100 questions,
so a ten-year history answers each question about eleven times; answers are about 300
characters, some with non-ASCII text and line breaks. The bytes are exactly what the app
writes: sorted keys, two-space indent, UTF-8.
"""
import argparse
import json
import random

SUBJECTS = ["biology", "history", "philosophy", "religion", "finance",
            "economics", "markets", "physics", "psychology", "geography"]
PER_SUBJECT = 100
REFERENCE_UNIX = 978307200  # 2001-01-01 00:00:00 UTC

WORDS = ("why how what which does did would could the a of in on to and for with from "
         "between during after before because people markets energy cells empire theory "
         "belief money price trade memory light mind river city state law change value "
         "growth risk time space force model evidence").split()
NON_ASCII = ["café", "naïve", "über", "façade", "Gödel", "—", "“quoted”", "déjà vu",
             "Σ", "π ≈ 3.14", "中国", "日本語", "Kraków", "São Paulo", "ångström", "→"]


def sentence(rng, length, extra=()):
    out = []
    n = 0
    while n < length:
        w = rng.choice(extra) if extra and rng.random() < 0.02 else rng.choice(WORDS)
        out.append(w)
        n += len(w) + 1
    text = " ".join(out)[:length].rstrip()
    return text[0].upper() + text[1:]


def bank(rng):
    questions = []
    for subject in SUBJECTS:
        for k in range(PER_SUBJECT):
            questions.append({"id": f"{subject}:{k}", "subject": subject,
                              "text": sentence(rng, rng.randint(100, 140)) + "?"})
    return questions


def answer(rng):
    parts = [sentence(rng, rng.randint(150, 230), NON_ASCII) + "."]
    if rng.random() < 0.3:
        parts.append("\n")
    else:
        parts.append(" ")
    parts.append(sentence(rng, rng.randint(80, 170), NON_ASCII) + ".")
    return "".join(parts)


def make_state(records, day, nonce, seed=1):
    rng = random.Random(seed)
    questions = bank(rng)
    # Three answers a day, backwards from yesterday, at ms precision like the app's clock.
    start = 788918400.0  # 2026-01-01
    history = []
    for i in range(records):
        q = rng.choice(questions)
        day_index = records // 3 - i // 3
        date = start - day_index * 86400 + 28800 + (i % 3) * 5400 + rng.randint(0, 3_600_000) / 1000
        history.append({"answer": answer(rng), "date": date, "id": q["id"],
                        "question": q["text"], "subject": q["subject"]})
    today = [dict(q) for q in rng.sample(questions, 3)]
    if nonce:
        # Lets the benchmark tell its own app's snapshot from anyone else's.
        for q in today:
            q["text"] = q["text"][:-1] + f" [{nonce}]?"
    return {"answeredToday": [], "day": day, "history": history, "today": today}


def write(state, path):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(state, f, ensure_ascii=False, indent=2, sort_keys=True)
        f.write("\n")


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--records", type=int, required=True)
    p.add_argument("--day", default="2026-01-01")
    p.add_argument("--nonce", default="")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("out")
    a = p.parse_args()
    write(make_state(a.records, a.day, a.nonce, a.seed), a.out)


if __name__ == "__main__":
    main()
