// The editor's reparse at the grain of top-level blocks. The Markdown parser reuses the unchanged
// blocks before an edit one by one (it splits every reused group larger than a quarter of the text
// read so far, and at the start nothing has been read), and rebuilds the whole top level after
// them, so each key cost time in proportion to the document. Here the unchanged stretches before
// and after the edit keep the old tree's own large groups, and the parser reads only a window from
// a block boundary before the edit to the first block after it where its reading meets the old
// tree's again.
import { NodeProp, NodeType, Tree, TreeFragment, type Input, type PartialParse } from "@lezer/common";
import { BlockContext, type MarkdownConfig, type MarkdownParser } from "@lezer/markdown";

type Range = { readonly from: number; readonly to: number };
type Piece = { tree: Tree; from: number };

// The parser's own block reader started on a range of the text; its constructor is not typed.
const BlockReader = BlockContext as unknown as new (
  parser: MarkdownParser,
  input: Input,
  fragments: readonly TreeFragment[],
  ranges: readonly Range[],
) => BlockContext;

// Blocks that may go on past blank lines: the parser never resumes reading right after one.
const continuing = new Set(["CodeBlock", "ListItem", "OrderedList", "BulletList"]);

// How far past the edit the first window reads; it doubles while the readings have not met.
const firstWindow = 1024;

function isStop(tree: Tree): boolean {
  return tree.type.is("Block") && !continuing.has(tree.type.name);
}

function endsInStop(tree: Tree): boolean {
  while (tree.type.isAnonymous) {
    const last = tree.children[tree.children.length - 1];
    if (!(last instanceof Tree)) return false;
    tree = last;
  }
  return isStop(tree);
}

// The newline before the last blank line that ends before `to`, or `from` (the parser's own limit
// on what it reuses before an edit: a blank line is where a block surely ended).
function lastBlankLine(input: Input, from: number, to: number): number {
  let inBlank = false;
  for (let pos = to; pos > from;) {
    const start = Math.max(from, pos - 256);
    const chunk = input.read(start, pos);
    for (let i = chunk.length - 1; i >= 0; i--) {
      const code = chunk.charCodeAt(i);
      if (code === 10) {
        if (inBlank) return start + i;
        inBlank = true;
      } else if (code !== 32 && code !== 9 && code !== 13 && code !== 62) {
        inBlank = false;
      }
    }
    pos = start;
  }
  return from;
}

// The old tree's largest groups from the start that end by `limit` in a block after which reading
// can resume; the second value is where the last of them ends.
function leadingPieces(tree: Tree, limit: number): [Piece[], number] {
  const pieces: Piece[] = [];
  let kept = 0;
  let end = 0;
  const walk = (node: Tree, base: number): boolean => {
    for (let i = 0; i < node.children.length; i++) {
      const child = node.children[i];
      if (!(child instanceof Tree)) return false;
      const from = base + node.positions[i];
      const to = from + child.length;
      if (child.type.isAnonymous) {
        if (to <= limit && endsInStop(child)) {
          pieces.push({ tree: child, from });
          [kept, end] = [pieces.length, to];
        } else if (!walk(child, from)) {
          return false;
        }
        continue;
      }
      if (to > limit) return false;
      pieces.push({ tree: child, from });
      if (isStop(child)) [kept, end] = [pieces.length, to];
    }
    return true;
  };
  walk(tree, 0);
  pieces.length = kept;
  return [pieces, end];
}

// Whether a named top-level node of the tree starts at `pos`.
function topNodeStartsAt(tree: Tree, pos: number): boolean {
  let node = tree;
  let base = 0;
  for (;;) {
    let inside: Tree | null = null;
    for (let i = 0; i < node.children.length; i++) {
      const child = node.children[i];
      const from = base + node.positions[i];
      if (from > pos) break;
      if (from + child.length > pos || (from === pos && child.length === 0)) {
        if (!(child instanceof Tree)) return false;
        if (!child.type.isAnonymous) return from === pos;
        [inside, base] = [child, from];
        break;
      }
    }
    if (!inside) return false;
    node = inside;
  }
}

// The old tree's largest groups that start at or after `pos`.
function trailingPieces(tree: Tree, pos: number): Piece[] {
  const pieces: Piece[] = [];
  const walk = (node: Tree, base: number) => {
    for (let i = 0; i < node.children.length; i++) {
      const child = node.children[i] as Tree;
      const from = base + node.positions[i];
      if (from >= pos) pieces.push({ tree: child, from });
      else if (from + child.length > pos) walk(child, from);
    }
  };
  walk(tree, 0);
  return pieces;
}

// The named top-level nodes of a tree, each at its position plus `offset`.
function topNodes(tree: Tree, offset: number, into: Piece[] = []): Piece[] {
  for (let i = 0; i < tree.children.length; i++) {
    const child = tree.children[i];
    const from = offset + tree.positions[i];
    if (!(child instanceof Tree)) continue;
    if (child.type.isAnonymous) topNodes(child, from, into);
    else into.push({ tree: child, from });
  }
  return into;
}

class BlockReuseParse implements PartialParse {
  stoppedAt: number | null = null;
  private reader: BlockContext;
  private windowEnd: number;

  constructor(
    private readonly parser: MarkdownParser,
    private readonly input: Input,
    private readonly fragments: readonly TreeFragment[],
    private readonly to: number,
    private readonly leading: Piece[],
    private readonly start: number,
    // The fragment of the old tree that runs from the last edit to the end.
    private readonly trailing: TreeFragment | null,
  ) {
    this.windowEnd = trailing ? this.lineEnd(Math.max(trailing.from, start) + firstWindow) : to;
    this.reader = this.read();
  }

  get parsedPos(): number {
    return this.reader.parsedPos;
  }

  stopAt(pos: number): void {
    this.stoppedAt = pos;
    this.reader.stopAt(pos);
  }

  advance(): Tree | null {
    const read = this.reader.advance();
    if (!read) return null;
    if (this.windowEnd >= this.to || (this.stoppedAt !== null && this.stoppedAt < this.windowEnd)) {
      return this.join(read.type, topNodes(read, this.start), [], this.start + read.length);
    }
    const met = this.stoppedAt === null && this.trailing ? this.meet(read, this.trailing) : null;
    if (met) return met;
    this.windowEnd = this.lineEnd(this.windowEnd + 2 * (this.windowEnd - this.start));
    this.reader = this.read();
    return null;
  }

  private read(): BlockContext {
    const reader = new BlockReader(this.parser, this.input, this.fragments, [{ from: this.start, to: this.windowEnd }]);
    if (this.stoppedAt !== null) reader.stopAt(this.stoppedAt);
    return reader;
  }

  // The end of the line holding `pos` (its newline included), or the end of the text.
  private lineEnd(pos: number): number {
    for (let from = pos; from < this.to; from += 256) {
      const newline = this.input.read(from, Math.min(this.to, from + 256)).indexOf("\n");
      if (newline >= 0) return from + newline + 1;
    }
    return this.to;
  }

  // The window's blocks up to the first of them that starts where an old top-level block starts,
  // on a line after the edits whose next line the window also read (the parser may look one line
  // ahead), followed by the old blocks from there on.
  private meet(read: Tree, trailing: TreeFragment): Tree | null {
    const nodes = topNodes(read, this.start);
    for (let i = 0; i < nodes.length; i++) {
      const at = nodes[i].from;
      // The node's whole line must be unchanged text.
      if (at < trailing.from || (trailing.from > 0 && !this.input.read(trailing.from - 1, at).includes("\n"))) continue;
      if (this.lineEnd(this.lineEnd(at)) >= this.windowEnd) return null;
      if (!topNodeStartsAt(trailing.tree, at + trailing.offset)) continue;
      const after = trailingPieces(trailing.tree, at + trailing.offset).map((piece) => ({
        tree: piece.tree,
        from: piece.from - trailing.offset,
      }));
      return this.join(read.type, nodes.slice(0, i), after, this.to);
    }
    return null;
  }

  private join(top: NodeType, read: Piece[], after: Piece[], length: number): Tree {
    const pieces = [...this.leading, ...read, ...after];
    const hash = pieces.find((piece) => !piece.tree.type.isAnonymous)?.tree.prop(NodeProp.contextHash);
    const props: [NodeProp<number>, number][] | undefined = hash === undefined ? undefined : [[NodeProp.contextHash, hash]];
    return grouped(pieces, 0, length, top, props);
  }
}

// How many children a group gets before its pieces are gathered into smaller groups.
const branches = 8;

// A tree of the pieces that keeps each large piece whole and gathers runs of small ones into
// anonymous groups of about an eighth of the length each, so that what a key builds anew stays
// small and the tree stays shallow however many keys went before.
function grouped(pieces: Piece[], from: number, length: number, type: NodeType, props?: [NodeProp<number>, number][]): Tree {
  let children: Piece[] = pieces;
  if (pieces.length > branches) {
    const target = length / branches;
    children = [];
    for (let i = 0; i < pieces.length;) {
      const first = i;
      let size = pieces[i].tree.length;
      for (i++; i < pieces.length && pieces[i].from + pieces[i].tree.length - pieces[first].from <= target; i++) {
        size = pieces[i].from + pieces[i].tree.length - pieces[first].from;
      }
      const run = pieces.slice(first, i);
      children.push(run.length === 1 ? run[0] : { tree: grouped(run, run[0].from, size, NodeType.none, props), from: run[0].from });
    }
  }
  return new Tree(
    type,
    children.map((piece) => piece.tree),
    children.map((piece) => piece.from - from),
    length,
    props && type === NodeType.none ? props : undefined,
  );
}

// The groups of a fragment at the start that a parse keeps as they stand, and where they end.
function reusable(first: TreeFragment, input: Input, to: number): [Piece[], number] {
  const limit = first.openEnd ? lastBlankLine(input, 0, first.to) - 1 : first.to;
  return leadingPieces(first.tree, Math.min(limit, to));
}

/// How much of a tree cut short a parse given it as its fragment keeps as it stands, so that a
/// complete parse holds it too: up to the end of its last top-level block before the last blank
/// line, where reading can resume.
export function reusedEnd(tree: Tree, input: Input): number {
  const [pieces, end] = reusable(TreeFragment.addTree(tree, [], true)[0], input, input.length);
  return pieces.length > 0 ? end : 0;
}

/// Reparses an edited text at the grain of its top-level blocks (see above); a parse from nothing,
/// or of a text nested in another language, is the parser's own.
export const BlockReuse: MarkdownConfig = {
  wrap: (inner, input, fragments, ranges) => {
    if (!(inner instanceof BlockContext) || ranges.length !== 1 || ranges[0].from !== 0 || fragments.length === 0) return inner;
    const to = ranges[0].to;
    const first = fragments[0];
    let leading: Piece[] = [];
    let start = 0;
    if (first.from === 0 && first.offset === 0) {
      const [pieces, end] = reusable(first, input, to);
      if (pieces.length > 0 && end < to) [leading, start] = [pieces, end + 1];
    }
    const last = fragments[fragments.length - 1];
    const trailing = last.to === to && !last.openEnd && last.tree.length - last.offset === to ? last : null;
    if (leading.length === 0 && !trailing) return inner;
    return new BlockReuseParse(inner.parser, input, fragments, to, leading, start, trailing);
  },
};
