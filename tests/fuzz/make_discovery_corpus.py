#!/usr/bin/env python3
"""Writes the seed corpus of the discovery fuzz target: a query and answers
as whole inputs, and record streams (control byte + length byte + the
datagram) that reach a searcher and an answerer, with new rounds between."""
import os

MAX_NAME = 64
QUERY_SIZE = 21 + MAX_NAME
SEARCHER, ANSWERER, ROUND = 0, 1, 2


def query():
    return (b"ZERVIK\x01Q").ljust(QUERY_SIZE, b"\0")


def answer(name, port, instance, version=100):
    body = name.encode("utf-8")
    return (b"ZERVIK\x01A" + port.to_bytes(2, "big") + version.to_bytes(2, "big") +
            instance.to_bytes(8, "big") + bytes([len(body)]) + body)


def record(kind, sender, datagram=b""):
    return bytes([sender << 2 | kind, len(datagram)]) + datagram


SEEDS = {
    "query": query(),
    "answer": answer("Вера", 2804, 0x0102030405060708),
    "answer_longest_name": answer("Ж" * 32, 65535, 1),
    "searcher_hears_two_servers_then_forgets": (
        record(SEARCHER, 2, answer("Вера", 2804, 1)) + record(SEARCHER, 3, answer("Вера", 2804, 1)) +
        record(SEARCHER, 4, answer("Пётр", 40000, 2)) + record(ROUND, 1) + record(ROUND, 1) +
        record(SEARCHER, 4, answer("Пётр", 40000, 2)) + record(ROUND, 1)),
    "answerer_flooded": b"".join(record(ANSWERER, i % 64, query()) for i in range(40)),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_discovery")
os.makedirs(here, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
