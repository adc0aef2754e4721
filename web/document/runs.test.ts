import { describe, expect, it } from 'vitest'
import parseBlocks, { type ParagraphBlock } from './blocks'
import { referenceLabel, trimRuns } from './runs'
import type { Marks, Run } from './runs-types'

const plain: Marks = { isBold: false, isItalic: false, isStrike: false, isUnderline: false, isCode: false, link: null, color: null, background: null }
const t = (text: string, marks: Partial<Marks> = {}): Run => ({ ...plain, ...marks, text })
const br: Run = { isBreak: true }
function runs(markdown: string, options = {}): Run[] {
  const block = parseBlocks(markdown, options).blocks[0]
  const inner = block.type === 'quote' ? block.blocks[0] : block
  return (inner as ParagraphBlock).runs
}

describe('inline runs', () => {
  it.each([
    ['two lines', 'a\nb', [t('a'), br, t('b')]],
    ['hard break', 'a  \nb', [t('a'), br, t('b')]],
    ['backslash break', 'a\\\nb', [t('a'), br, t('b')]],
    ['quote continuation', '> a\n> b', [t('a'), br, t('b')]],
    ['entities', '&amp; &copy; &#x41; &#0; &#xD800; &nbsp;x', [t('& &copy; A \uFFFD \uFFFD  x')]],
    ['code blanks kept when only blanks', '`  ` and ` a `', [t('  ', { isCode: true }), t(' and '), t('a', { isCode: true })]],
    ['marks nest', '***a*** ~~s~~ <u>u</u>', [t('a', { isBold: true, isItalic: true }), t(' '), t('s', { isStrike: true }), t(' '), t('u', { isUnderline: true })]],
    ['reference link', '[x][Foo  Bar]\n\n[foo bar]: /t', [t('x', { link: '/t' })]],
    ['collapsed reference', '[Foo]\n\n[foo]: </t>', [t('Foo', { link: '/t' })]],
    ['bare www', 'see www.a.com', [t('see '), t('www.a.com', { link: 'http://www.a.com' })]],
    ['mail autolink', '<a@b.co>', [t('a@b.co', { link: 'mailto:a@b.co' })]],
    ['url autolink', '<https://x.y>', [t('https://x.y', { link: 'https://x.y' })]],
    ['html tags vanish', 'a <span>b</span> c', [t('a b c')]],
    ['br tag', 'a<br />b', [t('a'), br, t('b')]],
    ['escape', '\\*a\\*', [t('*a*')]],
    ['span opaque', '[hi]{background:{ color:yellow }}', [t('hi', { color: '#1d1d1f', background: 'yellow' })]],
    ['span with colour', '[hi]{color:red}', [t('hi', { color: 'red' })]],
  ])('%s', (_name, markdown, expected) => {
    expect(runs(markdown)).toEqual(expected)
  })

  it('tints transparent highlights', () => {
    expect(runs('[hi]{background:{ color:yellow }}', { isHighlightTransparent: true })).toEqual([t('hi', { background: '#fff1a9' })])
  })

  it('reads pictures', () => {
    expect(runs('a ![x\\*y](p%20q.png "T")', { images: true })).toEqual([t('a '), { ...plain, text: 'x*y', image: { path: 'p q.png', alt: 'x*y', title: 'T' } }])
    expect(runs('a ![alt](p.png)')).toEqual([t('a alt')])
  })

  it('normalises labels and trims', () => {
    expect(referenceLabel('[ Foo \n Bar ]')).toBe('foo bar')
    expect(trimRuns([br, t('  a'), t(' b '), br])).toEqual([t('a'), t(' b')])
    expect(trimRuns([t(' x ', { isCode: true })])).toEqual([t(' x ', { isCode: true })])
  })
})
