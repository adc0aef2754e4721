import { describe, expect, it, vi } from "vitest";
import { resolve } from "../document";
import { defaultPaper } from "../document/style/paper";
import { printWindow, type PrintSources } from "./printing";

function sources(printPage: PrintSources["platform"]["printPage"], text: string | null = "# Hi\n\nthere") {
  const tell = vi.fn(async () => undefined);
  const given: PrintSources = {
    platform: { printPage, tell },
    text: () => text,
    name: () => "notes",
    looks: () => resolve({ text: { font: { family: "Noto Serif" } } }),
    page: () => ({ margin: { top: 30, right: 40, bottom: 50, left: 60 } }),
    paper: () => defaultPaper(),
    faces: async (name) => new TextEncoder().encode(name),
  };
  return { given, tell };
}

describe("printing a window's document", () => {
  it("hands the print page with the name, paper, margins and font stacks to the platform", async () => {
    const printPage = vi.fn(async () => undefined);
    const { given, tell } = sources(printPage);
    await printWindow(given);
    expect(tell).not.toHaveBeenCalled();
    const [job] = printPage.mock.calls[0] as unknown as [Parameters<PrintSources["platform"]["printPage"]>[0]];
    expect(job.title).toBe("notes");
    expect(job.paper).toEqual({ width: 595, height: 842 });
    expect(job.margins).toEqual({ top: 30, right: 40, bottom: 50, left: 60 });
    expect(job.html).toContain("<title>notes</title>");
    expect(job.html).toContain("<h1>Hi</h1>");
    expect(job.html).toMatch(/--text: 'Noto Serif', 'Lumisoria Text';/);
    // The text faces go with every print; the code faces only with a document that has code.
    expect(job.html).toContain(`font-family: "Lumisoria Text"; src: url("data:font/otf;base64,${btoa("Inter-Bold")}")`);
    expect(job.html).not.toContain('font-family: "Lumisoria Code"; src:');
  });

  it("takes the code faces for a document with code anywhere", async () => {
    const printPage = vi.fn(async () => undefined);
    await printWindow(sources(printPage, "- a list with `code` in it").given);
    const [job] = printPage.mock.calls[0] as unknown as [{ html: string }];
    expect(job.html).toContain(`font-family: "Lumisoria Code"; src: url("data:font/ttf;base64,${btoa("SourceCodePro-Italic")}")`);
  });

  it("tells a failed print with the document's name and the failure's text", async () => {
    const { given, tell } = sources(async () => {
      throw new Error("the printer is gone");
    });
    await printWindow(given);
    expect(tell).toHaveBeenCalledWith("“notes” could not be printed.", "the printer is gone");
  });

  it("prints nothing before an editor holds a text", async () => {
    const printPage = vi.fn(async () => undefined);
    await printWindow(sources(printPage, null).given);
    expect(printPage).not.toHaveBeenCalled();
  });
});
