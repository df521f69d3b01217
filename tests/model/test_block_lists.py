"""Linked block lists: chaining, moving blocks between lists, gathering and walking blocks,
checked against a Python model of doubly linked lists."""
import numpy as np
import pytest

from support.model_storage import (KINDS, SENT_I, LinkedLists, call, filled, margins_intact, place, walk,
                                   walk_back)


def chain_0123(kind="plain"):
    return LinkedLists(8, [[0, 1, 2, 3], []]).arrays(kind)


def assert_lists(model, nxt, prv):
    """Every list walked from its head, forwards and back from its tail, is the model's."""
    for k, l in enumerate(model.lists):
        assert walk(nxt, model.head(k), model.nnodes) == l
        if l:
            assert prv[l[0]] == -1 and nxt[l[-1]] == -1
            assert walk_back(prv, l[-1], model.nnodes) == l


# ---------------------------------------------------------------------------
# Chaining
# ---------------------------------------------------------------------------

def test_chain_example(px):
    nxt, prv = place([-1] * 4, np.int32), place([-1] * 4, np.int32)
    call(px, 623, n=4, next=nxt, prev=prv)
    assert list(nxt) == [1, 2, 3, -1] and list(prv) == [-1, 0, 1, 2]


def test_chain_range_example(px):
    nxt, prv = filled(7, np.int32), filled(7, np.int32)
    call(px, 629, begin=2, end=5, next=nxt, prev=prv)
    assert list(nxt) == [SENT_I, SENT_I, 3, 4, SENT_I, SENT_I, SENT_I]
    assert list(prv) == [SENT_I, SENT_I, SENT_I, 2, 3, SENT_I, SENT_I]


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("begin, end", [(0, 9), (3, 7), (4, 5), (6, 2), (5, 5)])
def test_chain_range_matches_model(px, kind, begin, end):
    nxt, prv = filled(10, np.int32, kind), filled(10, np.int32, kind)
    call(px, 629, begin=begin, end=end, next=nxt, prev=prv)
    want_n, want_p = np.full(10, SENT_I), np.full(10, SENT_I)
    for i in range(begin, end - 1):
        want_n[i], want_p[i + 1] = i + 1, i
    np.testing.assert_array_equal(nxt, want_n)
    np.testing.assert_array_equal(prv, want_p)
    assert margins_intact(nxt, prv)
    if begin == 0:  # the whole-range chain is the same links
        n2, p2 = filled(10, np.int32, kind), filled(10, np.int32, kind)
        call(px, 623, n=end, next=n2, prev=p2)
        np.testing.assert_array_equal(n2, want_n)
        np.testing.assert_array_equal(p2, want_p)


@pytest.mark.parametrize("n", [1, 0, -5, -2 ** 31])
def test_chain_of_one_or_fewer_touches_nothing(px, n):
    assert call(px, 623, n=n) is None


@pytest.mark.parametrize("begin, end", [(3, 4), (3, 3), (5, 1), (0, -2 ** 31), (2 ** 31 - 1, -2 ** 31)])
def test_chain_range_without_inner_links(px, begin, end):
    assert call(px, 629, begin=begin, end=end) is None


# ---------------------------------------------------------------------------
# Moving blocks
# ---------------------------------------------------------------------------

def move(px, model, nxt, prv, src, dst, start, count):
    first = model.lists[src][start]
    got = call(px, 624, to_head=model.head(dst), from_head=model.head(src), first=first, next=nxt,
               to_size=len(model.lists[dst]), count=count, prev=prv)
    size = len(model.lists[dst])
    model.move(src, dst, start, count)
    assert got == (model.head(dst), model.head(src), size + count)


@pytest.mark.parametrize("start, want, rest", [(1, (1, 0, 2), [0, 3]), (0, (0, 2, 2), [2, 3])])
def test_move_examples(px, start, want, rest):
    model = LinkedLists(4, [[0, 1, 2, 3], []])
    nxt, prv = model.arrays()
    got = call(px, 624, to_head=-1, from_head=0, first=start, next=nxt, to_size=0, count=2, prev=prv)
    assert got == want
    model.move(0, 1, start, 2)
    assert model.lists[0] == rest
    assert_lists(model, nxt, prv)


def test_move_in_front_of_a_non_empty_list(px):
    model = LinkedLists(8, [[0, 1, 2, 3], [5, 6]])
    nxt, prv = model.arrays()
    move(px, model, nxt, prv, 0, 1, 2, 2)
    assert model.lists == [[0, 1], [2, 3, 5, 6]]
    assert nxt[3] == 5 and prv[5] == 3
    assert_lists(model, nxt, prv)


def test_move_a_whole_list(px):
    model = LinkedLists(6, [[4, 2, 0], [1, 3]])
    nxt, prv = model.arrays()
    move(px, model, nxt, prv, 0, 1, 0, 3)
    assert model.lists == [[], [4, 2, 0, 1, 3]]
    assert_lists(model, nxt, prv)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("seed", range(4))
def test_random_move_sequences(px, kind, seed):
    rng = np.random.default_rng(seed)
    nnodes, nlists = 40, 4
    nodes = rng.permutation(nnodes)[:30]  # ten nodes in no list
    cuts = np.sort(rng.choice(np.arange(1, 30), size=nlists - 1, replace=False))
    model = LinkedLists(nnodes, [list(map(int, p)) for p in np.split(nodes, cuts)])
    outside = sorted(set(range(nnodes)) - set(map(int, nodes)))
    nxt, prv = model.arrays(kind)
    for _ in range(200):
        src = int(rng.choice([k for k, l in enumerate(model.lists) if l]))
        dst = int(rng.choice([k for k in range(nlists) if k != src]))
        size = len(model.lists[src])
        start = int(rng.integers(0, size))
        count = int(rng.integers(1, size - start + 1))
        move(px, model, nxt, prv, src, dst, start, count)
        assert_lists(model, nxt, prv)
    assert np.all(nxt[outside] == SENT_I) and np.all(prv[outside] == SENT_I)
    assert margins_intact(nxt, prv)


def test_move_needs_both_arrays(px):
    nxt, prv = chain_0123()
    with pytest.raises(TypeError):
        call(px, 624, to_head=-1, from_head=0, first=0, next=None, to_size=0, count=1, prev=prv)
    with pytest.raises(TypeError):
        call(px, 624, to_head=-1, from_head=0, first=0, next=nxt, to_size=0, count=1, prev=None)


# ---------------------------------------------------------------------------
# Gathering and walking
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("entry", [625, 626])
@pytest.mark.parametrize("count, after", [(3, 3), (4, -1)])
def test_gather_examples(px, entry, count, after):
    nxt, _ = chain_0123()
    target = filled(7, np.int32)
    got = call(px, entry, cur=0, next=nxt, count=count, off=2, target=target)
    assert got == (after if entry == 625 else None)
    want = [SENT_I] * 7
    want[2:2 + count] = range(count)
    assert list(target) == want


@pytest.mark.parametrize("kind", KINDS)
def test_walks_match_model(px, kind):
    rng = np.random.default_rng(17)
    nodes = [int(v) for v in rng.permutation(50)[:35]]
    model = LinkedLists(50, [nodes])
    nxt, _ = model.arrays(kind)
    for _ in range(60):
        start = int(rng.integers(0, len(nodes)))
        count = int(rng.integers(1, len(nodes) - start + 1))
        block = nodes[start:start + count]
        after = nodes[start + count] if start + count < len(nodes) else -1
        target = filled(count + 4, np.int32, kind)
        assert call(px, 625, cur=block[0], next=nxt, count=count, off=1, target=target) == after
        np.testing.assert_array_equal(target, [SENT_I] + block + [SENT_I] * 3)
        assert margins_intact(target)
        target2 = filled(count + 4, np.int32, kind)
        assert call(px, 626, cur=block[0], next=nxt, count=count, off=1, target=target2) is None
        np.testing.assert_array_equal(target2, target)
        assert call(px, 628, cur=block[0], next=nxt, count=count) == block[-1]
        seed = int(rng.integers(-3, 50))
        want_max = max([seed] + block[1:])
        assert call(px, 627, cur=block[0], maxid=seed, next=nxt, count=count) == (block[-1], want_max)


def test_last_node_and_max_examples(px):
    model = LinkedLists(10, [[4, 9, 2]])
    nxt, _ = model.arrays()
    assert call(px, 627, cur=4, maxid=4, next=nxt, count=3) == (2, 9)
    model = LinkedLists(10, [[4, 1, 2]])
    nxt, _ = model.arrays()
    assert call(px, 627, cur=4, maxid=0, next=nxt, count=3) == (2, 2)


@pytest.mark.parametrize("count", [1, 0, -4])
def test_short_walks_return_the_start(px, count):
    assert call(px, 628, cur=6, count=count) == 6
    assert call(px, 627, cur=6, maxid=2, count=count) == (6, 2)


@pytest.mark.parametrize("entry", [625, 626])
@pytest.mark.parametrize("count", [0, -1])
def test_empty_gather(px, entry, count):
    assert call(px, entry, cur=5, count=count, off=3) == (5 if entry == 625 else None)
