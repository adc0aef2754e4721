/// Build information filled in by the bundler.
declare const __BUILD__: { version: string; made: string; commit: string };
