// tests/web/engines/problems.mjs: a page's problems as Playwright's page (Chromium) and
// puppeteer's (Firefox) report them, through the same events: console errors, page errors, failed
// requests and HTTP errors, and, apart, its console warnings.

// Watches page and gives back the lists it fills: problems, and warnings (the console messages of
// type warningType: 'warning' in Playwright, 'warn' in puppeteer).
export function watchProblems(page, warningType) {
  const problems = [];
  const warnings = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    if (message.type() === warningType) warnings.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) =>
    problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  return { problems, warnings };
}
