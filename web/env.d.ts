/// Build information filled in by the bundler.
declare const __BUILD__: { version: string; made: string; commit: string };

/// Message catalogues, parsed when the bundle is built.
declare module "*.json5" {
  const value: unknown;
  export default value;
}
