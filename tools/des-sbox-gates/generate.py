#!/usr/bin/env python3
"""Writes client/des_sbox_gates.inc: the eight DES S-boxes as Boolean gates
(AND, OR, XOR, NOT, AND-NOT) for the bitsliced triple DES of client/des.cc.

Each output bit is built from three pairs of the six inputs: one pair selects
among up to four functions of the other four inputs, and each of those selects
with its second pair among functions of the last pair (every function of two
inputs costs at most two gates). Of the 90 ways to split the inputs into the
three pairs the one with the fewest gates is kept, common gates shared. Every
circuit is checked against the S-box table before it is written.

    tools/des-sbox-gates/generate.py > client/des_sbox_gates.inc
"""
import itertools
import sys

SBOXES = [
    [14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
     0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
     15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13],
    [15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
     3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
     13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9],
    [10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
     13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
     1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12],
    [7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
     13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
     3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14],
    [2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
     14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
     11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3],
    [12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
     10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
     4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13],
    [4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
     13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
     6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12],
    [13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
     1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
     2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11],
]

ALL = (1 << 64) - 1


def input_table(i):
    """Truth table (bit n for input value n, a1 the most significant of the
    six bits) of input a(i + 1)."""
    return sum(1 << n for n in range(64) if (n >> (5 - i)) & 1)


def output_table(box, o):
    """Truth table of output bit o (0 = the most significant) of the box."""
    table = 0
    for n in range(64):
        row = ((n >> 4) & 2) | (n & 1)
        column = (n >> 1) & 0xF
        if (SBOXES[box][row * 16 + column] >> (3 - o)) & 1:
            table |= 1 << n
    return table


class Circuit:
    """Gates with common ones shared; nodes are (op, a, b) over names."""

    def __init__(self):
        self.gates = []  # (name, op, a, b)
        self.known = {}
        self.value = {f"a{i + 1}": input_table(i) for i in range(6)}

    def negation_of(self, name):
        """x when the gate `name` is NOT x, else None."""
        for key, known in self.known.items():
            if known == name and key[0] == "not":
                return key[1]
        return None

    def gate(self, op, a, b=None):
        if op == "and":
            # x AND NOT y is one gate: the NOT is left out when nothing else needs it.
            na, nb = self.negation_of(a), self.negation_of(b)
            if na and nb:
                return self.gate("not", self.gate("or", na, nb))
            if na:
                return self.gate("andnot", b, na)
            if nb:
                return self.gate("andnot", a, nb)
        if op in ("and", "or", "xor") and a > b:
            a, b = b, a
        key = (op, a, b)
        if key not in self.known:
            name = f"t{len(self.gates)}"
            va, vb = self.value[a], self.value.get(b)
            self.value[name] = {
                "and": lambda: va & vb, "or": lambda: va | vb, "xor": lambda: va ^ vb,
                "andnot": lambda: va & ~vb & ALL, "not": lambda: ~va & ALL}[op]()
            self.gates.append((name, op, a, b))
            self.known[key] = name
        return self.known[key]

    def function2(self, u, v, table):
        """A function of inputs u, v given by its 4-bit table (bit 2*u + v);
        None for constant false, "1" for constant true."""
        if table == 0:
            return None
        if table == 15:
            return "1"
        g = self.gate
        forms = {
            0b1000: lambda: g("and", u, v), 0b1110: lambda: g("or", u, v),
            0b0110: lambda: g("xor", u, v), 0b0100: lambda: g("andnot", u, v),
            0b0010: lambda: g("andnot", v, u), 0b1100: lambda: u, 0b1010: lambda: v,
            0b0011: lambda: g("not", u), 0b0101: lambda: g("not", v),
            0b0001: lambda: g("not", g("or", u, v)), 0b0111: lambda: g("not", g("and", u, v)),
            0b1001: lambda: g("not", g("xor", u, v)),
            0b1101: lambda: g("not", g("andnot", v, u)), 0b1011: lambda: g("not", g("andnot", u, v)),
        }
        return forms[table]()

    def select(self, parts):
        """OR over (selector, function) parts, each part selector AND function."""
        terms = []
        for selector, function in parts:
            if selector is None or function is None:
                continue
            if selector == "1":
                terms.append(function)
            elif function == "1":
                terms.append(selector)
            else:
                terms.append(self.gate("and", selector, function))
        if not terms:
            return None
        result = terms[0]
        for t in terms[1:]:
            result = self.gate("or", result, t)
        return result


def pair_value(n, pair):
    return ((n >> (5 - pair[0])) & 1) * 2 + ((n >> (5 - pair[1])) & 1)


def build(box, outer, middle, inner):
    circuit = Circuit()
    names = [f"a{i + 1}" for i in range(6)]
    outputs = []
    for o in range(4):
        target = output_table(box, o)
        # value[p][q][r] of the output
        value = [[[0] * 4 for _ in range(4)] for _ in range(4)]
        for n in range(64):
            value[pair_value(n, outer)][pair_value(n, middle)][pair_value(n, inner)] = (target >> n) & 1
        # For each outer value p, the function of the middle and inner pairs.
        inner_funcs = {}
        for p in range(4):
            by_table = {}
            for q in range(4):
                table = sum(value[p][q][r] << r for r in range(4))
                by_table.setdefault(table, 0)
                by_table[table] |= 1 << q
            parts = [(circuit.function2(names[middle[0]], names[middle[1]], qs),
                      circuit.function2(names[inner[0]], names[inner[1]], table))
                     for table, qs in sorted(by_table.items())]
            inner_funcs[p] = circuit.select(parts)
        by_func = {}
        for p in range(4):
            by_func.setdefault(inner_funcs[p], 0)
            by_func[inner_funcs[p]] |= 1 << p
        parts = [(circuit.function2(names[outer[0]], names[outer[1]], ps), f)
                 for f, ps in sorted(by_func.items(), key=lambda kv: str(kv[0]))]
        result = circuit.select(parts)
        assert result not in (None, "1")
        assert circuit.value[result] == target, (box, o)
        outputs.append(result)
    return circuit, outputs


def best(box):
    found = None
    for outer in itertools.combinations(range(6), 2):
        rest = [i for i in range(6) if i not in outer]
        for middle in itertools.combinations(rest, 2):
            inner = tuple(i for i in rest if i not in middle)
            circuit, outputs = build(box, outer, middle, inner)
            if found is None or len(circuit.gates) < len(found[0].gates):
                found = (circuit, outputs)
    return found


def used(circuit, outputs):
    """The gates the outputs need, in order."""
    need = set(outputs)
    for name, op, a, b in reversed(circuit.gates):
        if name in need:
            need.update(x for x in (a, b) if x)
    return [g for g in circuit.gates if g[0] in need]


def main():
    out = sys.stdout
    out.write("// Generated by tools/des-sbox-gates/generate.py; do not edit.\n")
    out.write("// The DES S-boxes as gates on bit slices: S-box b maps its six inputs a1..a6\n")
    out.write("// (a1 the most significant) to four outputs, o1 the most significant.\n")
    total = 0
    for box in range(8):
        circuit, outputs = best(box)
        gates = used(circuit, outputs)
        total += len(gates)
        out.write(f"\n// {len(gates)} gates\n")
        out.write("template <typename V>\n")
        out.write(f"inline void SBox{box + 1}(V a1, V a2, V a3, V a4, V a5, V a6, "
                  "V& o1, V& o2, V& o3, V& o4) {\n")
        expression = {"and": "{a} & {b}", "or": "{a} | {b}", "xor": "{a} ^ {b}",
                      "andnot": "{a} & ~{b}", "not": "~{a}"}
        for name, op, a, b in gates:
            out.write(f"  const V {name} = {expression[op].format(a=a, b=b)};\n")
        for o, name in enumerate(outputs):
            out.write(f"  o{o + 1} = {name};\n")
        out.write("}\n")
    print(f"{total} gates in all, {total / 8:.1f} per S-box", file=sys.stderr)


if __name__ == "__main__":
    main()
